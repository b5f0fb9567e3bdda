#include "unit_provisioning.h"

#include "device_config.h"
#include "firmware_round_trip.h"
#include "imei_rule.h"
#include "kept_settings.h"
#include "label_layout.h"
#include "labelprinter.h"
#include "program_settings.h"
#include "provision_checks.h"
#include "settings_image.h"
#include "state_catalogue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace
{

constexpr int label_dpi = 600;

// Outcomes that say the unit went away or could not be reached, not that it refused anything.
bool is_loss(Outcome_result result)
{
    switch (result) {
    case Outcome_result::link_lost:
    case Outcome_result::no_reply:
    case Outcome_result::not_connected:
    case Outcome_result::unit_not_found:
    case Outcome_result::unit_busy:
    case Outcome_result::link_failed:
        return true;
    default:
        return false;
    }
}

// A step's failure for a request outcome: the guard's or file's words when it has them.
QString reason_of(const Outcome &outcome)
{
    return outcome.reason.isEmpty() ? describe(outcome) : outcome.reason;
}

} // namespace

Unit_provisioning::Unit_provisioning(const Provision_recipe &unit_recipe,
                                     const Unit_session::Target &unit_target, const Options &unit_options,
                                     QObject *parent)
    : QObject(parent), recipe(unit_recipe), target(unit_target), options(unit_options),
      device(std::make_unique<Device_config>()),
      session(std::make_unique<Unit_session>(*device, unit_options.timing)),
      time_bounds(Step_bounds::for_recipe(unit_recipe, unit_options.timing, unit_options.return_bound_ms,
                                      unit_options.leave_bound_ms))
{
    if (!options.pin.isEmpty())
        session->set_pin(options.pin);
    step_bound.setSingleShot(true);
    connect(&step_bound, &QTimer::timeout, this, &Unit_provisioning::step_overran);
    connect(session.get(), &Unit_session::finished, this, &Unit_provisioning::take_outcome);
    connect(session.get(), &Unit_session::disconnected, this, [this](bool lost) {
        if (running && lost)
            link_ended = true;
    });
    connect(session.get(), &Unit_session::progress, this, [this](int percent, Progress_kind kind) {
        if (kind == Progress_kind::transfer && running)
            emit progress(percent);
    });
    record.station = options.station;
    record.target = target_name();
}

// The session (a member) ends the link and its worker, bounded.
Unit_provisioning::~Unit_provisioning() = default;

QString Unit_provisioning::target_name() const
{
    return target_name(target);
}

QString Unit_provisioning::target_name(const Unit_session::Target &target)
{
    if (target.via == Unit_session::Target::Via::relay)
        return QStringLiteral("relay:%1:%2/%3")
            .arg(target.relay.address)
            .arg(target.relay.port)
            .arg(target.unit_id);
    if (target.via == Unit_session::Target::Via::serial_port)
        return QStringLiteral("serial:") + target.serial_port;
    return QStringLiteral("usb");
}

void Unit_provisioning::start()
{
    record.started = QDateTime::currentDateTimeUtc();
    running = true;
    begin(Provision_step::connect);
}

void Unit_provisioning::stop()
{
    if (stop_asked || !running)
        return;
    stop_asked = true;
    switch (current_step) {
    case Provision_step::firmware:
        firmware->cancel(); // the upload runs to its end; the wait for the unit ends now
        return;
    case Provision_step::can:
        can->stop(); // an upload runs to its end; a fetch or the processor's watch end now
        return;
    case Provision_step::settings: // a write with its read-back
    case Provision_step::label:    // written at once
        return;
    case Provision_step::connect:
    case Provision_step::identify:
    case Provision_step::checks:
    case Provision_step::record:
    case Provision_step::count:
        break;
    }
    fail(tr("остановлено во время шага, на устройство на нём ничего не записано"));
}

// The step is still under way past its worst case: it ends here, and the link with it.
void Unit_provisioning::step_overran()
{
    if (firmware)
        firmware->cancel();
    fail(tr("шаг не завершился за %1 с")
             .arg((time_bounds.of(current_step) + options.step_margin_ms + 999) / 1000));
}

// ---- the steps in their order

void Unit_provisioning::begin(Provision_step step)
{
    current_step = step;
    if (!applies(step))
        return begin(Provision_step(int(step) + 1));
    // Past the last step the unit's work is whole: a stop asked now loses none of it.
    if (stop_asked && step != Provision_step::record)
        return fail([] { return tr("остановлено до начала шага"); });
    step_started_at = QDateTime::currentDateTimeUtc();
    step_clock.start();
    step_timed = true;
    last_result = Outcome_result::done;
    link_ended = false;
    lost_before_outcome = false;
    if (const int bound = time_bounds.of(step); bound > 0)
        step_bound.start(bound + options.step_margin_ms);
    else
        step_bound.stop();
    emit step_started(step);
    switch (step) {
    case Provision_step::connect:
        return run_connect();
    case Provision_step::identify:
        return run_identify();
    case Provision_step::firmware:
        return run_firmware();
    case Provision_step::settings:
        return run_settings();
    case Provision_step::can:
        return run_can();
    case Provision_step::checks:
        return run_checks();
    case Provision_step::label:
        return run_label();
    case Provision_step::record:
    case Provision_step::count:
        return finish(true);
    }
}

// Whether the recipe asks for the step (a unit that reports the recipe's firmware already is
// not flashed).
bool Unit_provisioning::applies(Provision_step step) const
{
    switch (step) {
    case Provision_step::firmware:
        return !recipe.firmware_file.isEmpty() &&
               record.firmware_before != recipe.firmware_version;
    case Provision_step::settings:
        return recipe.has_settings_step();
    case Provision_step::can:
        return recipe.can_update != Provision_recipe::Can_update::none;
    case Provision_step::checks:
        return !recipe.checks.isEmpty();
    case Provision_step::label:
        return !recipe.label_folder.isEmpty() || !recipe.label_printer.isEmpty();
    default:
        return true;
    }
}

void Unit_provisioning::next()
{
    step_done();
    begin(Provision_step(int(current_step) + 1));
}

void Unit_provisioning::step_done()
{
    record.steps.append({current_step, step_started_at, step_clock.elapsed(), true});
    step_timed = false;
}

void Unit_provisioning::fail(const QString &reason)
{
    fail([reason] { return reason; }); // worded elsewhere, once
}

void Unit_provisioning::fail(const std::function<QString()> &reason)
{
    if (!running)
        return;
    if (step_timed)
        record.steps.append({current_step, step_started_at, step_clock.elapsed(), false});
    step_timed = false;
    record.failed_step = step_name(current_step);
    record.reason = reason();
    record.reason_words = reason;
    record.unit_lost = is_loss(last_result) ||
                        (last_result != Outcome_result::done && lost_before_outcome);
    finish(false);
}

void Unit_provisioning::fail_with(const Outcome &outcome)
{
    fail([outcome] { return reason_of(outcome); });
}

void Unit_provisioning::finish(bool ok)
{
    running = false;
    step_bound.stop();
    then_do = nullptr;
    if (can)
        can->stop();
    record.ok = ok;
    session->close();
    record.finished = QDateTime::currentDateTimeUtc();
    emit finished(record);
}

void Unit_provisioning::await(Request_kind kind, std::function<void(const Outcome &)> then)
{
    awaited_kind = kind;
    then_do = std::move(then);
}

void Unit_provisioning::take_outcome(const Outcome &outcome)
{
    if (!running || !then_do || outcome.kind != awaited_kind)
        return;
    last_result = outcome.result;
    lost_before_outcome = link_ended;
    const auto then = std::move(then_do);
    then_do = nullptr;
    then(outcome);
}

void Unit_provisioning::run_connect()
{
    await(Request_kind::connect, [this](const Outcome &opened) {
        if (!opened.ok())
            return fail_with(opened);
        next();
    });
    session->open(target);
}

// The unit type was read while connecting; the IMEI and firmware version come in two reads.
void Unit_provisioning::run_identify()
{
    await(Request_kind::identity, [this](const Outcome &read) {
        if (!read.ok() && read.result != Outcome_result::damaged_reply)
            return fail_with(read);
        take_identity();
    });
    session->read_identity();
}

void Unit_provisioning::take_identity()
{
    record.unit_type = device->live_unit_type();
    record.imei = device->live_text(live_param::imei).trimmed();
    record.firmware_before = Firmware_round_trip::version_in(*device);
    record.firmware_after = record.firmware_before;
    emit identified(record.imei, record.unit_type, record.firmware_before);
    if (record.unit_type != recipe.unit_type)
        return fail([reported = record.unit_type, wanted = recipe.unit_type] {
            return tr("тип устройства %1, а рецепт для типа %2; на устройство ничего не записано")
                .arg(reported)
                .arg(wanted);
        });
    if (record.imei.isEmpty())
        return fail(unit_gave_no_imei());
    if (const imei_rule::Problem problem =
            imei_rule::check(record.imei, imei_rule::Source::reported);
        problem != imei_rule::Problem::none)
        return fail([problem, imei = record.imei] { return imei_rule::describe(problem, imei); });
    if (identity_gate) {
        if (const QString refusal = identity_gate(record.imei); !refusal.isEmpty())
            return fail(refusal);
    }
    next();
}

// A unit whose IMEI reply does not fit the field sent one too long to be read.
QString Unit_provisioning::unit_gave_no_imei() const
{
    const Unit_session::Failed_reads failed = session->failed_reads();
    if (failed.count > 0 && failed.first_id == live_param::imei &&
        failed.first_size > live_param::imei_size)
        return imei_rule::describe_unread(failed.first_size, live_param::imei_size);
    return tr("устройство не сообщило IMEI");
}

void Unit_provisioning::run_firmware()
{
    Firmware_round_trip::Bounds bounds;
    bounds.return_ms = options.return_bound_ms;
    bounds.poll_ms = options.return_poll_ms;
    bounds.leave_ms = options.leave_bound_ms;
    firmware = new Firmware_round_trip(*session, target, bounds, this);
    connect(firmware, &Firmware_round_trip::progress, this, &Unit_provisioning::progress);
    connect(firmware, &Firmware_round_trip::finished, this,
            [this](const Firmware_round_trip::Result &result) {
                firmware->deleteLater();
                firmware = nullptr;
                // The link ends by design while the unit restarts: only the outcome says
                // whether it went away for good.
                last_result = result.outcome.result;
                lost_before_outcome = false;
                record.firmware_after = result.version_after; // empty: not read
                take_firmware(result);
            });
    record.firmware_after.clear(); // what the unit runs after the upload is read, not assumed
    firmware->start(recipe.firmware_file);
}

void Unit_provisioning::take_firmware(const Firmware_round_trip::Result &result)
{
    using Ending = Firmware_round_trip::Ending;
    switch (result.ending) {
    case Ending::updated:
        if (result.version_after != recipe.firmware_version)
            return fail([after = result.version_after, wanted = recipe.firmware_version] {
                return tr("после обновления устройство сообщает версию «%1», а не «%2»")
                    .arg(after, wanted);
            });
        return next();
    case Ending::same_version:
        return fail([after = result.version_after] {
            return tr("прошивка не обновилась: устройство сообщает прежнюю версию «%1»").arg(after);
        });
    case Ending::version_unread:
        return fail([read = result.outcome] {
            return tr("устройство вернулось после обновления прошивки, но его версия не считана "
                      "(%1)")
                .arg(reason_of(read));
        });
    case Ending::cancelled:
    case Ending::not_back:
    case Ending::not_reconnected:
    case Ending::not_uploaded:
        break;
    }
    if (stop_asked)
        return fail(
            [] { return tr("остановлено в ожидании устройства после обновления прошивки"); });
    fail_with(result.outcome);
}

// The unit's own settings first, so that whatever the template leaves out and every kept
// setting stays as the unit holds it.
void Unit_provisioning::run_settings()
{
    await(Request_kind::read_settings, [this](const Outcome &read) {
        if (!read.ok())
            return fail_with(read);
        write_settings();
    });
    session->read_settings();
}

void Unit_provisioning::write_settings()
{
    const std::optional<Signing_key> key = Program_settings::instance().signing_key;
    if (!key)
        return fail(
            [] { return tr("не задан ключ подписи (signing/key): настройки не записаны"); });
    const QByteArray held = settings_image::build(*device, *key);
    Kept_settings kept;
    kept.take(*device, recipe.keep);
    device->apply_settings_stream(recipe.template_stream);
    device->apply_settings_stream(recipe.patch_stream);
    kept.put_back(*device);
    record.kept = kept.names();
    const QByteArray image = settings_image::build(*device, *key);
    record.settings_sha256 =
        QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
    // The settings just read are what the unit holds: when they are already the ones wanted,
    // that read is the verification, and writing them again would change nothing. A run
    // taken up again after a worker stopped finds its own write this way.
    if (image == held) {
        record.verified = QStringLiteral("yes");
        record.settings_held = true;
        return next();
    }
    session->set_verify_after_write(true);
    await(Request_kind::write_settings, [this](const Outcome &written) { take_write(written); });
    session->write_settings();
}

void Unit_provisioning::take_write(const Outcome &written)
{
    switch (written.result) {
    case Outcome_result::done:
        record.verified = QStringLiteral("yes");
        return next();
    case Outcome_result::not_taken:
        record.verified = QStringLiteral("no");
        return fail([written] {
            return written.verification
                       ? tr("устройство не приняло настройки: %1")
                             .arg(written.verification->describe().join(QStringLiteral("; ")))
                       : describe(written);
        });
    case Outcome_result::not_verified:
    case Outcome_result::verify_cancelled:
        record.verified = QStringLiteral("no");
        return fail([written] { return describe(written); });
    default:
        record.settings_sha256.clear(); // nothing (whole) was written
        return fail_with(written);
    }
}

void Unit_provisioning::run_can()
{
    Can_update_round_trip::Bounds bounds = options.can;
    bounds.info_ms = time_bounds.can_info_ms + options.step_margin_ms;
    bounds.upload_chunk_ms = options.timing.reply_ms;
    can = new Can_update_round_trip(*session, this);
    can->set_bounds(bounds);
    // The upload's share comes with every transfer's (the constructor's); the processor's
    // own percentage follows it.
    connect(can, &Can_update_round_trip::percent_read, this,
            [this, shown = -1](float percent) mutable {
                if (int(percent) != shown)
                    emit progress(shown = int(percent));
            });
    connect(can, &Can_update_round_trip::finished, this, &Unit_provisioning::take_can);
    const Can_firmware_choice choice = recipe.can_update == Provision_recipe::Can_update::version
                                           ? Can_firmware_choice::of_version(recipe.can_version)
                                           : Can_firmware_choice();
    can->start(choice, Can_update_round_trip::Information::read_now);
}

void Unit_provisioning::take_can(const Can_update_outcome &outcome)
{
    can->deleteLater();
    can = nullptr;
    if (!running)
        return; // the unit's run ended while the step was under way
    if (outcome.ok()) {
        record.can_version = outcome.version_after;
        return next();
    }
    // Whether the unit went away is the unit's request's to say, when one ended the update.
    if (outcome.link.kind == Request_kind::can_info ||
        outcome.link.kind == Request_kind::can_firmware) {
        last_result = outcome.link.result;
        lost_before_outcome = link_ended;
    }
    fail(can_failure(outcome));
}

// The step's words for how the CAN update ended: its own for a stop and its stages' bounds,
// the update's (or the unit's) otherwise.
QString Unit_provisioning::can_failure(const Can_update_outcome &outcome) const
{
    switch (outcome.result) {
    case Can_update_result::stopped:
        return outcome.uploaded ? tr("остановлено после передачи ПО CAN-процессору: его "
                                     "обновление не отслежено")
                                : tr("остановлено во время обновления ПО CAN-процессора");
    case Can_update_result::timed_out:
        switch (outcome.stage) {
        case Can_update_stage::reading_info:
            return tr("информация о CAN-процессоре не прочитана за %1 с")
                .arg(outcome.bound_ms / 1000);
        case Can_update_stage::fetching:
            return tr("ПО CAN-процессора не получено с сервера CAN-LOG за отведённое время");
        default:
            return tr("ПО CAN-процессора не передано на устройство за %1 с")
                .arg(outcome.bound_ms / 1000);
        }
    case Can_update_result::no_progress:
        return tr("CAN-процессор не сообщает о ходе обновления");
    case Can_update_result::not_finished:
        return tr("CAN-процессор не завершил обновление за %1 мин").arg(outcome.bound_ms / 60000);
    case Can_update_result::info_not_read:
    case Can_update_result::upload_failed:
    case Can_update_result::link_lost:
        return reason_of(outcome.link);
    default:
        return describe(outcome);
    }
}

void Unit_provisioning::run_checks()
{
    device->forget_read_values(); // only what this step reads counts
    check_groups = provision_checks::groups_for(recipe.checks);
    read_next_check_group();
}

void Unit_provisioning::read_next_check_group()
{
    if (check_groups.isEmpty()) {
        session->stop_polling();
        QList<Provision_check> failed;
        for (const Provision_recipe::Check &check : qAsConst(recipe.checks)) {
            const Provision_check result = provision_checks::evaluate(check, *device);
            record.checks.append(result);
            if (!result.passed)
                failed << result;
        }
        if (!failed.isEmpty())
            return fail([failed] {
                QStringList words;
                for (const Provision_check &check : failed)
                    words << tr("%1 = %2, ожидалось %3")
                                 .arg(check.id)
                                 .arg(check.value.isEmpty() ? tr("(не прочитано)") : check.value,
                                      check.expected);
                return words.join(QStringLiteral("; "));
            });
        return next();
    }
    await(Request_kind::state_group, [this](const Outcome &read) {
        if (read.result == Outcome_result::link_lost ||
            read.result == Outcome_result::not_connected || read.result == Outcome_result::no_reply)
            return fail_with(read);
        read_next_check_group(); // a value the unit refused shows as not read
    });
    session->poll_state(check_groups.takeFirst());
}

void Unit_provisioning::run_label()
{
    session->close(); // the label needs the unit no more
    QString error;
    if (!recipe.label_printer.isEmpty()) {
        LabelPrinter printer(label_page{});
        const QImage label =
            printer.compose_front_label(record.imei, record.imei, label_dpi, recipe.label_model);
        const label_layout layout = label_layout::for_model(recipe.label_model, label_dpi);
        label_page page;
        page.label_width_mm = layout.size_mm.width();
        page.label_height_mm = layout.size_mm.height();
        page.printer_name = recipe.label_printer;
        if (label.isNull() || !printer.print_image(page, label))
            return fail(printer.error_text());
        record.label = QStringLiteral("printer:") + recipe.label_printer;
        return next();
    }
    if (!write_label_png(record.imei, error))
        return fail(error);
    next();
}

// One PNG per IMEI in the label folder; a file of the same name is replaced only when it is a
// regular file.
bool Unit_provisioning::write_label_png(const QString &imei, QString &error)
{
    if (!QDir().mkpath(recipe.label_folder)) {
        error = tr("не удалось создать папку этикеток %1").arg(recipe.label_folder);
        return false;
    }
    const QString path = QDir(recipe.label_folder).filePath(QStringLiteral("%1.png").arg(imei));
    const QFileInfo existing(path);
    if (existing.exists() && (!existing.isFile() || existing.isSymLink())) {
        error = tr("%1 существует и не является обычным файлом").arg(path);
        return false;
    }
    LabelPrinter printer(label_page{});
    const QImage label = printer.compose_front_label(imei, imei, label_dpi, recipe.label_model);
    if (label.isNull()) {
        error = printer.error_text();
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !LabelPrinter::on_white(label).save(&file, "PNG") ||
        !file.commit()) {
        error = tr("этикетка не записана в %1: %2").arg(path, file.errorString());
        return false;
    }
    record.label = path;
    return true;
}
