#include "can_update_controller.h"

#include "can_info_text.h"
#include "can_update_flow.h"
#include "device_config.h"
#include "program_settings.h"
#include "status_line.h"
#include "transfer_guard.h"
#include "user_dialogs.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace
{

constexpr int can_info_interval_ms = 1000;

} // namespace

Can_update_controller::Can_update_controller(QMainWindow *main_window, Device_config &unit_record,
                                             Status_line *status, Dialogs dialogs_of,
                                             Connected is_connected, Confirm confirm_action)
    : QObject(main_window), window(main_window), record(unit_record), status_line(status),
      dialogs(std::move(dialogs_of)), connected(std::move(is_connected)),
      confirm(std::move(confirm_action))
{
    can_info_timer = new QTimer(this);
    can_info_timer->setObjectName(QStringLiteral("can_info_timer"));
    connect(can_info_timer, &QTimer::timeout, this, &Can_update_controller::info_wanted);
}

void Can_update_controller::start()
{
    if (!connected())
        return;
    if (const QString refusal = Transfer_guard::can_update_refusal(record); !refusal.isEmpty()) {
        dialogs().critical(window, tr("Ошибка"), refusal);
        return;
    }
    set_up_flow();
    if (can_update->running())
        return;
    can_firmware.clear();
    TCan_boot_inf info;
    record.copy_out(record.live_storage(live_param::can_info), &info, sizeof info);
    can_update->start(info, Program_settings::instance());
    can_cancel_button->show();
}

void Can_update_controller::set_info_label(QLabel *label)
{
    can_info_label = label;
}

// The flow and its cancel button are made when first needed.
void Can_update_controller::set_up_flow()
{
    if (can_update)
        return;
    can_update = new Can_update_flow(this);
    connect(can_update, &Can_update_flow::progress, this,
            &Can_update_controller::download_progress);
    connect(can_update, &Can_update_flow::finished, this,
            &Can_update_controller::download_finished);
    can_cancel_button = new QPushButton(tr("Отмена"), window);
    can_cancel_button->setAccessibleName(can_cancel_button->text());
    can_cancel_button->setToolTip(tr("Отменить загрузку ПО CAN-процессора"));
    can_cancel_button->hide();
    connect(can_cancel_button, &QPushButton::clicked, can_update, &Can_update_flow::cancel);
    window->statusBar()->addPermanentWidget(can_cancel_button, 0);
}

void Can_update_controller::download_progress(const QString &text, int percent)
{
    status_line->routine(text);
    status_line->progress(percent);
}

void Can_update_controller::download_finished(int result, const QByteArray &firmware,
                                              const QString &text)
{
    can_cancel_button->hide();
    status_line->progress(0);
    status_line->outcome(text);
    if (result != Can_loader::DOWNLOADED || !connected())
        return;
    // Fetching changed nothing yet; writing the processor cannot be undone.
    if (!confirm_firmware(firmware)) {
        status_line->outcome(Can_update_flow::result_text(Can_loader::CANCELLED));
        return;
    }
    can_firmware = firmware;
    can_update_watch.emplace(update_percent());
    emit update_can_firmware(can_firmware);
    can_info_timer->start(can_info_interval_ms);
}

// The service's reply does not say which version the file is: the question names the
// processor's version it was asked for and the file's size.
bool Can_update_controller::confirm_firmware(const QByteArray &firmware)
{
    TCan_boot_inf info;
    record.copy_out(record.live_storage(live_param::can_info), &info, sizeof info);
    return confirm(tr("Записать в CAN-процессор (версия %1) ПО с сервера CAN-LOG (%2 байт)")
                       .arg(Can_info_text::version_text(info))
                       .arg(firmware.size()));
}

void Can_update_controller::show_info(float percent)
{
    if (can_info_label && shown_can_info)
        can_info_label->setText(Can_info_text::label(*shown_can_info, percent));
}

void Can_update_controller::show_info_again()
{
    show_info(update_percent());
}

std::optional<QString> Can_update_controller::info_text() const
{
    if (!shown_can_info)
        return std::nullopt;
    return Can_info_text::label(*shown_can_info, update_percent());
}

float Can_update_controller::update_percent() const
{
    float percent = 0;
    record.copy_out(record.live_storage(live_param::can_update_percent), &percent, sizeof percent);
    return percent;
}

void Can_update_controller::take_info(const TCan_boot_inf &info)
{
    if (!record.caps().has_can)
        return;
    const float percent = update_percent();
    shown_can_info = info;
    show_info(percent);
    // Read again every second while the CAN processor updates: the outcome came before.
    status_line->routine(tr("Настройки загружены"));
    // The CAN processor's own update, watched once a second, shows like a transfer.
    if (can_info_timer->isActive())
        status_line->progress(percent >= 1.0f && percent < 99.0f ? int(percent)
                              : percent >= 99.0f                 ? 99
                                                                 : 1);
    if (can_update_watch && can_update_watch->take(percent) == Can_update_watch::State::finished) {
        can_update_watch.reset();
        can_info_timer->stop();
        status_line->progress(0);
        emit info_wanted(); // one more read shows the final state
    }
}

void Can_update_controller::upload_failed()
{
    can_info_timer->stop();
    status_line->progress(0);
}

void Can_update_controller::forget_info()
{
    shown_can_info.reset();
}

void Can_update_controller::unit_gone()
{
    can_info_timer->stop();
    if (can_update)
        can_update->cancel(); // the firmware was meant for the unit just gone
}
