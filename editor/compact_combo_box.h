#pragma once

#include <QComboBox>

// A drop-down list as wide as a given number of characters, whatever its entries. A list of
// hundreds of entries is not measured when it is laid out (the standard list measures every
// entry, or builds its popup early to keep a minimum length); the popup, once opened, is wide
// enough for the widest entry.
class compact_combo_box : public QComboBox
{
    Q_OBJECT
public:
    compact_combo_box(int characters, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    int characters;
    mutable QSize cached_hint;
};
