/*
 * Shows a waiting firmware update as a label with its time against the bound, beside a cancel
 * button. The panel starts hidden and show_wait makes it visible, but nothing here hides it again,
 * so that falls to its owner. A click is passed on as cancel_wanted and changes nothing in the
 * panel itself.
 */
#include "firmware_wait_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{

// Whole seconds, with the rest of a second dropped: 127900 ms gives 127 s, shown as "2:07".
QString minutes_seconds(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

Firmware_wait_panel::Firmware_wait_panel(QWidget *parent)
    : QFrame(parent), label(new QLabel(this)), cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("FirmwareWait"));
    label->setObjectName(QStringLiteral("FirmwareWaitText"));
    cancel->setObjectName(QStringLiteral("FirmwareWaitCancel"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(cancel);
    cancel->setText(tr("Отменить ожидание"));
    cancel->setAccessibleName(cancel->text());
    connect(cancel, &QPushButton::clicked, this, &Firmware_wait_panel::cancel_wanted);
    hide();
}

QString Firmware_wait_panel::progress_text(qint64 waited_ms, qint64 bound_ms)
{
    return tr("%1 из %2").arg(minutes_seconds(waited_ms), minutes_seconds(bound_ms));
}

void Firmware_wait_panel::show_wait(const QString &what, qint64 waited_ms, qint64 bound_ms)
{
    label->setText(tr("Обновление ПО: %1, %2").arg(what, progress_text(waited_ms, bound_ms)));
    label->setAccessibleName(label->text());
    show();
}

QString Firmware_wait_panel::text() const
{
    return label->text();
}

void Firmware_wait_panel::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // The label is left in the old language here; the next show_wait words it anew.
    cancel->setText(tr("Отменить ожидание"));
    cancel->setAccessibleName(cancel->text());
}
