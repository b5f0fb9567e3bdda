#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

// In the status bar while a firmware update waits for its unit to come back: what it waits
// for, the time so far against the bound, and the way out ("Отменить ожидание").
class Firmware_wait_panel : public QFrame
{
    Q_OBJECT
public:
    explicit Firmware_wait_panel(QWidget *parent = nullptr);

    // `what`: the step waited on ("ожидание возвращения устройства"); times in milliseconds.
    void show_wait(const QString &what, qint64 waited_ms, qint64 bound_ms);
    QString text() const;
    QPushButton *cancel_button() const { return cancel; }

    // "0:07 из 2:00"
    static QString progress_text(qint64 waited_ms, qint64 bound_ms);

signals:
    void cancel_wanted();

protected:
    void changeEvent(QEvent *event) override;

private:
    QLabel *label;
    QPushButton *cancel;
};
