#pragma once

#include <QLayout>
#include <QList>

// A row of widgets that wraps onto a further line when the width runs out, so that a row of
// buttons with long captions (Russian ones above all) never makes the window wider than a
// small screen. In one line when there is room.
class Flow_layout : public QLayout
{
    Q_OBJECT

public:
    explicit Flow_layout(QWidget *parent = nullptr);
    ~Flow_layout() override;

    void insert_widget(int index, QWidget *widget);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int gap(Qt::Orientation orientation) const;
    // Lays the items out in rect (when place is set) and returns the height they take.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> items;
};
