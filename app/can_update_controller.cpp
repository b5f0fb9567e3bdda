#include "can_update_controller.h"

#include "can_info_text.h"
#include "can_update_round_trip.h"
#include "device_config.h"
#include "state_catalogue.h"
#include "status_line.h"
#include "unit_session.h"
#include "user_dialogs.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

Can_update_controller::Can_update_controller(QMainWindow *main_window, Unit_session &session,
                                             Status_line *status, Dialogs dialogs_of,
                                             Connected is_connected, Confirm confirm_action)
    : QObject(main_window), window(main_window), record(session.record()), status_line(status),
      dialogs(std::move(dialogs_of)), connected(std::move(is_connected)),
      confirm(std::move(confirm_action)), trip(new Can_update_round_trip(session, this))
{
    trip->set_confirm([this](const TCan_boot_inf &info, const QByteArray &firmware) {
        return confirm_firmware(info, firmware);
    });
    connect(trip, &Can_update_round_trip::stage_changed, this,
            &Can_update_controller::follow_stage);
    connect(trip, &Can_update_round_trip::fetch_progress, this,
            &Can_update_controller::fetch_progress);
    connect(trip, &Can_update_round_trip::finished, this, &Can_update_controller::take_outcome);
    connect(&session, &Unit_session::can_info, this, &Can_update_controller::take_info);
}

// The window reads the processor's information with every connection: the update starts from
// what was read then.
void Can_update_controller::start()
{
    if (!connected())
        return;
    trip->start(Can_firmware_choice(), Can_update_round_trip::Information::as_read);
}

void Can_update_controller::set_info_label(QLabel *label)
{
    can_info_label = label;
}

// The cancel button shows while the service is asked, and is made when first needed.
void Can_update_controller::follow_stage(Can_update_stage stage)
{
    if (stage != Can_update_stage::fetching) {
        if (can_cancel_button)
            can_cancel_button->hide();
        return;
    }
    if (!can_cancel_button) {
        can_cancel_button = new QPushButton(tr("Отмена"), window);
        can_cancel_button->setAccessibleName(can_cancel_button->text());
        can_cancel_button->setToolTip(tr("Отменить загрузку ПО CAN-процессора"));
        connect(can_cancel_button, &QPushButton::clicked, trip, &Can_update_round_trip::stop);
        window->statusBar()->addPermanentWidget(can_cancel_button, 0);
    }
    can_cancel_button->show();
}

void Can_update_controller::fetch_progress(int request, qint64 file_bytes)
{
    status_line->routine(file_bytes > 0 ? Can_update_flow::file_text(file_bytes)
                                        : Can_update_flow::request_text(request));
    status_line->progress(Can_update_flow::progress_percent(request, file_bytes));
}

// The service's reply does not say which version the file is: the question names the
// processor's version it was asked for and the file's size.
bool Can_update_controller::confirm_firmware(const TCan_boot_inf &info, const QByteArray &firmware)
{
    if (can_cancel_button)
        can_cancel_button->hide();
    status_line->progress(0);
    status_line->outcome(Can_update_flow::result_text(Can_loader::DOWNLOADED));
    if (!connected())
        return false;
    return confirm(tr("Записать в CAN-процессор (версия %1) ПО с сервера CAN-LOG (размер в "
                      "байтах: %n)",
                      nullptr, firmware.size())
                       .arg(Can_info_text::version_text(info)));
}

// The worker has said how a request of the unit ended; a refusal is a dialog; after the
// upload, a stop comes only with the unit gone, which the connection reports.
void Can_update_controller::take_outcome(const Can_update_outcome &outcome)
{
    if (can_cancel_button)
        can_cancel_button->hide();
    status_line->progress(0);
    switch (outcome.result) {
    case Can_update_result::refused:
        dialogs().critical(window, tr("Ошибка"), outcome.reason);
        return;
    case Can_update_result::info_not_read:
    case Can_update_result::upload_failed:
    case Can_update_result::link_lost:
        return;
    case Can_update_result::stopped:
        if (outcome.uploaded)
            return;
        break;
    default:
        break;
    }
    status_line->outcome(describe(outcome));
}

void Can_update_controller::show_info(float percent)
{
    // Either can be missing: the label pointer turns null when its page is destroyed, and the
    // information is empty before the first take_info and after forget_info.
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
    // The label says what was read; the status line keeps what the user asked for. (The CAN
    // information is read after every settings read and once a second during an update.)
    // The CAN processor's own update, followed once a second, shows like a transfer.
    if (trip->stage() == Can_update_stage::watching)
        status_line->progress(percent >= 1.0f && percent < 99.0f ? int(percent)
                              : percent >= 99.0f                 ? 99
                                                                 : 1);
}

void Can_update_controller::forget_info()
{
    shown_can_info.reset();
}

void Can_update_controller::unit_gone()
{
    trip->stop(); // the firmware was meant for the unit just gone
}
