// A firmware update from the window against the unit stand-in: the settings are kept in the
// history first; the unit leaves, comes back and is reconnected; its new firmware version is
// shown beside the old one; settings the update reset are offered, ticked, and restored; a
// unit back with the version it had is no update; a unit that never comes back is reported
// within the bound, its copy kept, and its wait is shown with the time and can be cancelled.
#include "connection_controller.h"
#include "device_config.h"
#include "firmware_update_controller.h"
#include "firmware_wait_panel.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "settings_history.h"
#include "simulator_process.h"
#include "state_catalogue.h"
#include "status_line.h"
#include "tsan_queued_calls.h"
#include "unit_actions_controller.h"
#include "usb_handler.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace
{

constexpr int link_wait_ms = 20000;
const QString new_version = QStringLiteral("FW-4.0.0 build 2026-12-01");
enum Transport { pty, relay };
enum After { all_kept, one_reset, same_version, never_back, wait_cancelled };

} // namespace

// One data-driven test. Each row starts its own simulator and window, while the working directory
// and the Program_settings instance belong to the whole process; the instance is put back after
// each row.
class tst_firmware_keeps_settings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        model_queued_calls_for_tsan();
        QVERIFY(QDir::setCurrent(dir.path()));
        // Taken before a row changes the settings. Restoring in cleanup() also covers a failed
        // check, which returns from the test function early.
        saved = Program_settings::instance();
    }
    void cleanup() { Program_settings::set_instance(saved); }
    void update_round_trip_data();
    void update_round_trip();

private:
    QTemporaryDir dir;
    Program_settings saved;
};

void tst_firmware_keeps_settings::update_round_trip_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<int>("after");
    QTest::addColumn<Firmware_update_controller::Ending>("ending");
    QTest::addColumn<QString>("says");

    using E = Firmware_update_controller::Ending;
    QTest::newRow("pty, a reset setting restored")
        << int(pty) << int(one_reset) << E::changes_offered
        << QStringLiteral("стало «%1». Изменилось настроек: 1").arg(new_version);
    QTest::newRow("relay, every setting kept")
        << int(relay) << int(all_kept) << E::settings_kept
        << QStringLiteral("стало «%1». Настройки устройства сохранились").arg(new_version);
    QTest::newRow("relay, back with the version it had")
        << int(relay) << int(same_version) << E::not_confirmed
        << QStringLiteral("Новое ПО не подтверждено: устройство вернулось с прежней версией ПО");
    QTest::newRow("pty, never back") << int(pty) << int(never_back) << E::not_back
                                     << QStringLiteral("Устройство не вернулось после "
                                                       "обновления ПО за 2 с. Копия настроек "
                                                       "сохранена в «Истории», запись от ");
    QTest::newRow("relay, the wait cancelled")
        << int(relay) << int(wait_cancelled) << E::cancelled
        << QStringLiteral("Ожидание устройства после обновления ПО отменено. Копия настроек "
                          "сохранена в «Истории», запись от ");
}

void tst_firmware_keeps_settings::update_round_trip()
{
    QFETCH(int, transport);
    QFETCH(int, after);
    QFETCH(Firmware_update_controller::Ending, ending);
    QFETCH(QString, says);

    QTemporaryDir folder;
    const QString slot = folder.filePath(QStringLiteral("usb-slot-1"));
    Simulator_process sim;
    QVERIFY2(transport == pty ? sim.start_pty(41, {QStringLiteral("--link"), slot})
                              : sim.start_relay({QStringLiteral("3010:Unit:41")}),
             qPrintable(sim.error_string()));
    const QString version_before =
        QString::fromLatin1(
            QByteArray::fromHex(sim.query(QStringLiteral("get 2")).toLatin1()).constData())
            .trimmed();
    if (after != same_version)
        QVERIFY(sim.send(QStringLiteral("firmware-version ") + new_version));
    const QString default_period = sim.query(QStringLiteral("get 3101 0"));
    // The period alone (its first two bytes): the update resets it to the default.
    const QString technician_period = QStringLiteral("2c01") + default_period.mid(4);
    QVERIFY(technician_period != default_period);
    QVERIFY(sim.send(QStringLiteral("set 3101 0 ") + technician_period));
    if (after == one_reset)
        QVERIFY(sim.send(QStringLiteral("firmware-reset 3101 0")));
    const bool back = after != never_back && after != wait_cancelled;
    QVERIFY(sim.send(back ? QStringLiteral("firmware-return 300")
                          : QStringLiteral("firmware-return never")));

    Program_settings settings = saved;
    settings.history_folder = folder.filePath(QStringLiteral("data"));
    settings.serial_port = transport == pty ? slot : QString();
    Program_settings::set_instance(settings);
    Device_config &record = Device_config::shared(); // no IMEI of a window before
    const char none = 0;
    record.copy_in(record.live_storage(live_param::imei), &none, 1);

    scripted_dialogs::Shared script;
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window.show();
    Firmware_round_trip::Bounds bounds;
    bounds.return_ms = 2000;
    bounds.poll_ms = 50;
    bounds.leave_ms = 1000;
    window.firmware_update()->set_bounds(bounds);
    QStringList statuses;
    QObject::connect(
        window.connection()->session(), &Unit_session::status, &window,
        [&](const QString &text) { statuses << text; }, Qt::QueuedConnection);
    Relay_window_connection link(window);
    if (transport == pty) {
        window.connection()->open_usb();
    } else {
        script.device_answer = QStringLiteral("3010: Unit");
        QVERIFY(link.start(sim.relay_port()));
    }
    QVERIFY(QTest::qWaitFor(
        [&] { return link.link_up() && !window.connection()->imei_text().isEmpty(); },
        link_wait_ms));
    const QString imei = window.connection()->imei_text();

    QFile firmware(folder.filePath(QStringLiteral("fw.zbf")));
    QVERIFY(firmware.open(QIODevice::WriteOnly));
    firmware.write(QByteArray(3000, '\x5a'));
    firmware.close();
    script.file_name = firmware.fileName();
    script.question_answer = true; // yes, upload it
    script.comparison_choice = Settings_compare_dialog::Choice::write_chosen;
    QSignalSpy finished(window.firmware_update(), &Firmware_update_controller::finished);
    window.unit_actions()->update_firmware();
    // The wait is shown with its time and bound, beside the upload's outcome, and nothing else
    // may connect meanwhile.
    Firmware_wait_panel *wait = window.firmware_update()->wait_panel();
    QVERIFY(
        QTest::qWaitFor([&] { return wait->isVisible() || !finished.isEmpty(); }, link_wait_ms));
    if (!back) {
        QVERIFY2(wait->text().startsWith(
                     QStringLiteral("Обновление ПО: ожидание возвращения устройства, 0:0")),
                 qPrintable(wait->text()));
        QVERIFY2(wait->text().endsWith(QStringLiteral(" из 0:02")), qPrintable(wait->text()));
        // The worker's text comes on its own way, maybe after the wait began.
        QTRY_COMPARE(window.statusBar()->currentMessage(),
                     QStringLiteral("Прошивка успешно загружена - устройство отключено"));
        QVERIFY(wait->isVisible()); // and the outcome stays beside the wait
        QVERIFY(!child<QCommandLinkButton>(&window, "ConnectToDevice")->isEnabled());
        if (after == wait_cancelled)
            wait->cancel_button()->click();
    }
    QVERIFY(finished.wait(link_wait_ms));
    QVERIFY(!wait->isVisible());
    QVERIFY(child<QCommandLinkButton>(&window, "ConnectToDevice")->isEnabled());

    const QString text = finished.first().at(1).toString();
    QVERIFY2(finished.first().at(0).value<Firmware_update_controller::Ending>() == ending,
             qPrintable(text));
    QVERIFY2(text.contains(says), qPrintable(text));
    if (back)
        QVERIFY2(text.contains(QStringLiteral("было «%1»").arg(version_before)), qPrintable(text));
    if (after == same_version) // both versions named: the one it had is the one it has
        QVERIFY2(text.contains(QStringLiteral("(было «%1», стало «%1»)").arg(version_before)),
                 qPrintable(text));
    if (!back) // and how to put the copy back
        QVERIFY2(text.endsWith(QStringLiteral("Чтобы вернуть настройки: «Соединиться», затем "
                                              "«История», запись «Перед обновлением ПО», "
                                              "«Сравнить с устройством».")),
                 qPrintable(text));
    const QList<Status_line::Entry> outcomes = window.status_line()->history();
    QVERIFY(std::any_of(outcomes.cbegin(), outcomes.cend(),
                        [&](const Status_line::Entry &entry) { return entry.text == text; }));
    // No false alarm about a lost link while the unit restarts.
    for (const scripted_dialogs::Message &message : script.messages)
        QVERIFY2(message.kind != QLatin1String("critical"), qPrintable(message.text));

    const QVector<Settings_history::Entry> kept =
        Settings_history::from_program_settings().entries(imei);
    QVERIFY(!kept.isEmpty());
    QCOMPARE(kept.last().event, Settings_history::Event::before_firmware);
    if (!back) {
        // The text, whole, in a box too: the status bar may cut it.
        QVERIFY(std::any_of(script.messages.cbegin(), script.messages.cend(),
                            [&](const scripted_dialogs::Message &m) { return m.text == text; }));
        QVERIFY(script.comparisons.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(Settings_history::from_program_settings()
                                  .entries(imei)
                                  .at(after == one_reset ? 1 : 0)
                                  .event,
                              Settings_history::Event::after_firmware, link_wait_ms);
    if (after == all_kept || after == same_version) {
        QVERIFY(script.comparisons.isEmpty());
        return;
    }
    // The reset setting, ticked, restored from the copy.
    QCOMPARE(script.comparisons.size(), 1);
    const auto &offered = script.comparisons.first();
    QCOMPARE(offered.rows.size(), 1);
    QCOMPARE(offered.rows.first().id, uint16_t(3101));
    QCOMPARE(offered.texts.write_button, QStringLiteral("Восстановить выбранные"));
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(QStringLiteral("Настройки переданы и проверены")),
                             link_wait_ms);
    QCOMPARE(sim.query(QStringLiteral("get 3101 0")), technician_period);
    window.stop_worker(5000);
}

QTEST_MAIN(tst_firmware_keeps_settings)
#include "tst_firmware_keeps_settings.moc"
