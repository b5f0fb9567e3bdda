// The production view against four unit stand-ins on pseudo-terminals, each behind a fixture
// slot's stable path: the tiles reach their outcomes, the store holds what they show, and a
// slot takes its next unit only once the finished one was removed.
#include "configurator_resources.h"
#include "production_controller.h"
#include "production_tile.h"
#include "provision_record_dialog.h"
#include "provision_store.h"
#include "scripted_dialogs.h"
#include "simulator_process.h"
#include "station_slot.h"
#include "tsan_queued_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>

namespace
{

// Runs a Production_controller inside a plain widget against simulator processes, which play units
// on serial links or behind a relay. A test writes a recipe into a temporary directory, starts its
// simulators and opens the recipe; autostart then sets the slots going without a click. Outcomes
// arrive asynchronously, so the tests wait on the record_stored signal or on the tile texts before
// comparing tiles, counters and store. The slot number ties everything together: it picks the link
// path, the unit's IMEI and the way the unit misbehaves.
const QString new_version = QStringLiteral("ZV41-9.0.0 build 2026-12-16");
constexpr int station_slots = 4;
// Which stand-in misbehaves how.
constexpr int wrong_version_slot = 1; // comes back from its update with another version
constexpr int gone_slot = 2;          // never comes back from its update

Link_timing fast_timing()
{
    Link_timing timing;
    timing.reply_ms = 700;
    timing.download_reply_ms = 700;
    timing.relay_connect_ms = 3000;
    timing.relay_write_ms = 3000;
    timing.relay_data_ms = 700;
    timing.relay_answer_ms = 1500;
    timing.close_notice_ms = 1000;
    return timing;
}

QString slot_path(const QTemporaryDir &dir, int slot)
{
    // File names count from 1 while slots count from 0: slot 2 gets "slot3". The record checks
    // turn the name back into the slot, so both have to change together.
    return dir.filePath(QStringLiteral("slot%1").arg(slot + 1));
}

bool write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as a failure too. The file is closed on return, so its content is
    // flushed before anyone opens it.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QString recipe_text(const QTemporaryDir &dir)
{
    QStringList ports;
    // Ports are listed in slot order, which is what lets the test expect the unit behind
    // slot_path(dir, 2) in tile(2).
    for (int slot = 0; slot < station_slots; ++slot)
        ports << slot_path(dir, slot);
    // The relative names match what init puts beside the recipe: fw.bin and the labels folder.
    // Both placeholders are filled in one arg call, so a percent sign in a temporary path is not
    // taken for another placeholder.
    return QStringLiteral("[unit]\ntype = 41\n"
                          "[firmware]\nfile = fw.bin\nversion = %1\n"
                          "[label]\nmodel = 8\nfolder = labels\n"
                          "[run]\nstore = records.sqlite\n"
                          "[station]\nserial = %2\nautostart = true\n")
        .arg(new_version, ports.join(QStringLiteral(", ")));
}

} // namespace

Q_DECLARE_METATYPE(Provision_record)

class Tst_production_view : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        model_queued_calls_for_tsan();
        qRegisterMetaType<Provision_record>();
        init_configurator_resources(); // the English translation
    }
    void init();
    void cleanup();
    void slots_run_to_their_outcomes();
    void relay_units_get_a_tile_each_as_they_are_listed();
    void a_refused_recipe_is_said_in_the_window_language();

private:
    bool start_stand_ins();
    Production_tile *tile(int slot) const { return view->tile(slot); }

    std::unique_ptr<QTemporaryDir> dir;
    std::array<std::unique_ptr<Simulator_process>, station_slots> units;
    std::unique_ptr<QWidget> window;
    scripted_dialogs::Shared script;
    std::unique_ptr<scripted_dialogs> dialogs;
    Production_controller *view = nullptr;
};

void Tst_production_view::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("labels")));
    QVERIFY(write_file(dir->filePath(QStringLiteral("fw.bin")), QByteArray(3000, '\x5a')));

    window = std::make_unique<QWidget>();
    dialogs = std::make_unique<scripted_dialogs>(script);
    Production_controller::Options options;
    options.poll_ms = 50;
    options.unit.station = QStringLiteral("test-station");
    options.unit.timing = fast_timing();
    // Decides the outcome for gone_slot: its unit never returns, so the run can only end by giving
    // up. It has to stay well under the 30000 ms the test allows for all four slots.
    options.unit.return_bound_ms = 8000;
    // The callback hands out a reference to what dialogs holds, so that object has to stay alive
    // as long as the controller may ask for it.
    view = new Production_controller(
        window.get(), [this]() -> user_dialogs & { return *dialogs; }, options, window.get());
    window->resize(1340, 680);
}

void Tst_production_view::cleanup()
{
    // The window goes first, while the simulators and the directory it works with still exist. The
    // directory goes last because it holds the links, the store and the labels.
    window.reset();
    for (auto &unit : units)
        unit.reset();
    dir.reset();
}

bool Tst_production_view::start_stand_ins()
{
    for (int slot = 0; slot < station_slots; ++slot) {
        units[size_t(slot)] = std::make_unique<Simulator_process>();
        Simulator_process &unit = *units[size_t(slot)];
        if (!unit.start_pty(41, {QStringLiteral("--link"), slot_path(*dir, slot)}))
            return false;
        const QString returns =
            slot == gone_slot ? QStringLiteral("never") : QStringLiteral("1000");
        const QString version =
            slot == wrong_version_slot ? QStringLiteral("ZV41-8.8.8") : new_version;
        // The slot number is padded to four digits to make a 15-digit IMEI: slot 0 gets
        // 860000000000001 and slot 3 gets 860000000000004.
        const QString imei = QStringLiteral("86000000000%1").arg(slot + 1, 4, 10, QLatin1Char('0'));
        // The first command that cannot be sent ends the setup, so no test goes on with a
        // half-configured unit.
        if (!unit.send(QStringLiteral("set-param 5 ") + imei) ||
            !unit.send(QStringLiteral("firmware-return ") + returns) ||
            !unit.send(QStringLiteral("firmware-version ") + version))
            return false;
    }
    return true;
}

void Tst_production_view::slots_run_to_their_outcomes()
{
    QVERIFY(write_file(dir->filePath(QStringLiteral("station.ini")), recipe_text(*dir).toUtf8()));
    QVERIFY(start_stand_ins());
    QSignalSpy stored(view, &Production_controller::record_stored);
    auto *start = view->page()->findChild<QPushButton *>(QStringLiteral("StartReady"));
    QVERIFY(!start->isEnabled()); // no recipe, nothing to start
    QVERIFY(view->open_recipe(dir->filePath(QStringLiteral("station.ini"))));
    QCOMPARE(view->slot_count(), station_slots);
    window->show();

    // Every slot finishes by itself (autostart).
    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), station_slots, 30000);
    const QString passed = QStringLiteral("✔ Годен");
    QCOMPARE(tile(0)->outcome_text(), passed);
    QCOMPARE(tile(3)->outcome_text(), passed);
    QVERIFY2(
        tile(wrong_version_slot)->outcome_text().startsWith(QStringLiteral("✖ Брак: прошивка — ")),
        qPrintable(tile(wrong_version_slot)->outcome_text()));
    QVERIFY(tile(wrong_version_slot)->outcome_text().contains(QStringLiteral("ZV41-8.8.8")));
    QVERIFY2(tile(gone_slot)->outcome_text().startsWith(QStringLiteral("✖ Брак: прошивка — ")),
             qPrintable(tile(gone_slot)->outcome_text()));
    QCOMPARE(view->counters().done(), 2);
    QCOMPARE(view->counters().failed(), 2);

    // The store holds what the tiles show; each passed unit's label is its own.
    QString error;
    const QList<Provision_record> records = view->store()->latest_records(QDateTime(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(records.size(), station_slots);
    for (const Provision_record &record : records) {
        const int slot = QFileInfo(record.target).fileName().mid(4).toInt() - 1;
        QCOMPARE(record.target, QStringLiteral("serial:") + slot_path(*dir, slot));
        QCOMPARE(record.station, QStringLiteral("test-station"));
        QCOMPARE(tile(slot)->imei_text(), QStringLiteral("IMEI: ") + record.imei);
        QCOMPARE(record.ok, slot != wrong_version_slot && slot != gone_slot);
        if (record.ok) {
            QCOMPARE(record.firmware_after, new_version);
            QCOMPARE(QFileInfo(record.label).fileName(), record.imei + QStringLiteral(".png"));
            QVERIFY(QFileInfo(record.label).isFile());
            QCOMPARE(tile(slot)->label_text(), QStringLiteral("Этикетка: IMEI ") + record.imei);
        } else {
            QCOMPARE(record.failed_step, QStringLiteral("firmware"));
            QVERIFY(tile(slot)->outcome_text().endsWith(record.reason));
            const QString full = Provision_record_dialog::html(record);
            QVERIFY(full.contains(record.reason.toHtmlEscaped()));
            QVERIFY(full.contains(QStringLiteral("<td>прошивка</td>"))); // in the window's words
            // What was never read stays empty: the unit that never came back reported nothing.
            if (slot == gone_slot)
                QVERIFY2(record.firmware_after.isEmpty(), qPrintable(record.firmware_after));
        }
    }

    // A finished unit left in its slot is not run again, even while the others finished.
    QCOMPARE(view->slot(0)->state(), Station_slot::State::passed);
    QVERIFY(!tile(0)->action_button()->isEnabled());
    // The unit that never came back is gone: its slot waits for the next one, no retry.
    QVERIFY(view->slot(gone_slot)->removed_since_finish());
    QVERIFY(!tile(gone_slot)->action_button()->isEnabled());

    // "Повторить" reruns the failed unit still in its slot, from its first step.
    QPushButton *retry = tile(wrong_version_slot)->action_button();
    QCOMPARE(retry->text(), QStringLiteral("Повторить"));
    QVERIFY(retry->isEnabled());
    QVERIFY(units[wrong_version_slot]->send(QStringLiteral("firmware-version ") + new_version));
    QVERIFY(units[wrong_version_slot]->send(QStringLiteral("set-param 2 ZV41-1.0.0")));
    retry->click();
    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), station_slots + 1, 20000);
    QCOMPARE(tile(wrong_version_slot)->outcome_text(), passed);
    // Units are counted, not attempts: the retried one is done now, not a reject as well.
    QCOMPARE(view->counters().done(), 3);
    QCOMPARE(view->counters().failed(), 1);

    // The next unit in slot 1 starts once the first was taken out.
    QVERIFY(units[0]->send(QStringLiteral("unplug")));
    QTRY_VERIFY_WITH_TIMEOUT(view->slot(0)->removed_since_finish(), 5000);
    QCOMPARE(stored.count(), station_slots + 1);
    const QString second_imei = QStringLiteral("860000000000042");
    QVERIFY(units[0]->send(QStringLiteral("plug ") + second_imei));
    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), station_slots + 2, 20000);
    QCOMPARE(stored.last().at(1).value<Provision_record>().imei, second_imei);
    QCOMPARE(tile(0)->imei_text(), QStringLiteral("IMEI: ") + second_imei);
    QCOMPARE(tile(0)->outcome_text(), passed);
    QCOMPARE(view->counters().done(), 4);

    // A language switch reaches the tiles whole, their reasons included.
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/QtLanguage_en.qm")));
    QCoreApplication::installTranslator(&english);
    QTRY_COMPARE(tile(gone_slot)->outcome_text(),
                 QStringLiteral("✖ Failed: firmware — The unit did not come back after the "
                                "firmware update"));
    QCoreApplication::removeTranslator(&english);
    QTRY_VERIFY(tile(gone_slot)->outcome_text().startsWith(QStringLiteral("✖ Брак: прошивка — ")));

    // The export holds every unit's latest run, the one swapped in included.
    script.file_name = dir->filePath(QStringLiteral("export.csv"));
    view->page()->findChild<QPushButton *>(QStringLiteral("ExportCsv"))->click();
    QFile exported(script.file_name);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = exported.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 1 + station_slots + 1);
    QVERIFY(lines.first().startsWith("imei,unit_type,station,target,"));
    const auto failed = std::count_if(lines.cbegin(), lines.cend(), [](const QByteArray &line) {
        return line.contains(",failed,firmware,");
    });
    QCOMPARE(failed, 1); // the unit that never came back
}

// A fleet behind the relay: with `units = all` each unit on the server's list gets its tile. A
// unit another station sharing the store holds is left alone.
void Tst_production_view::relay_units_get_a_tile_each_as_they_are_listed()
{
    Simulator_process relay;
    QVERIFY2(relay.start_relay({QStringLiteral("1001:A:41"), QStringLiteral("1002:B:41")}),
             qPrintable(relay.error_string()));
    QVERIFY(relay.send(QStringLiteral("@1001 set-param 5 860000000010017")));
    QVERIFY(relay.send(QStringLiteral("@1002 set-param 5 860000000010025")));
    QVERIFY(write_file(dir->filePath(QStringLiteral("fleet.ini")),
                       QStringLiteral("[unit]\ntype = 41\n[run]\nstore = fleet.sqlite\n"
                                      "[station]\nrelay = 127.0.0.1:%1\nunits = all\n"
                                      "autostart = true\n")
                           .arg(relay.relay_port())
                           .toUtf8()));
    const QString held = QStringLiteral("860000000010025");
    {
        QString error;
        const auto other_station =
            Provision_store::open(dir->filePath(QStringLiteral("fleet.sqlite")), &error);
        QVERIFY2(other_station, qPrintable(error));
        QVERIFY(other_station->claim(held, QStringLiteral("other-station"), &error));
    }
    QSignalSpy stored(view, &Production_controller::record_stored);
    QVERIFY(view->open_recipe(dir->filePath(QStringLiteral("fleet.ini"))));
    // One tile per unit, in the order of the server's list.
    const auto outcomes = [this] {
        QStringList lines;
        for (int slot = 0; slot < view->slot_count(); ++slot)
            lines << tile(slot)->imei_text() + QStringLiteral(" ") + tile(slot)->outcome_text();
        return lines;
    };
    QTRY_COMPARE_WITH_TIMEOUT(
        outcomes(),
        QStringList(
            {QStringLiteral("IMEI: 860000000010017 ✔ Годен"),
             QStringLiteral("IMEI: %1 ✖ Брак: опознание — %1 занято другой станцией").arg(held)}),
        20000);
    // Only this station's unit is recorded here.
    QCOMPARE(stored.count(), 1);
}

// A recipe's mistakes come in the window's language, the same after a language switch; the
// place of each stays the file's own words.
void Tst_production_view::a_refused_recipe_is_said_in_the_window_language()
{
    const QString recipe = dir->filePath(QStringLiteral("bad.ini"));
    QVERIFY(write_file(recipe, "[unit]\ntype = 41\n[run]\nparallel = 80\n"));
    const QString place = QDir::toNativeSeparators(recipe) + QStringLiteral(":4: [run] parallel: ");
    const auto refusal = [&] {
        script.messages.clear();
        const bool opened = view->open_recipe(recipe);
        return opened || script.messages.size() != 1 ? QStringLiteral("(opened)")
                                                     : script.messages.first().text;
    };
    QCOMPARE(refusal(), QStringLiteral("Рецепт не принят.\n") + place +
                            QStringLiteral("принимает число устройств от 1 до 64, а не «80»"));
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/QtLanguage_en.qm")));
    QCoreApplication::installTranslator(&english);
    QCOMPARE(refusal(), QStringLiteral("The recipe was not accepted.\n") + place +
                            QStringLiteral("takes a number of units from 1 to 64, not \"80\""));
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(view->slot_count(), 0); // nothing of a refused recipe is taken
}

QTEST_MAIN(Tst_production_view)
#include "tst_production_view.moc"
