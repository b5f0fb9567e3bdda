// One unit through a recipe, and the run of many, against the relay and pty stand-ins: what
// reaches the unit is checked on the stand-in itself (its settings, the requests it got).
#include "can_round_trip_cases.h"
#include "canlog_account.h"
#include "canlog_process.h"
#include "memory_store.h"
#include "provision_run.h"
#include "settings_stream_map.h"
#include "simulator_process.h"
#include "tsan_queued_calls.h"
#include "unit_provisioning.h"
#include "worker_harness.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

enum Transport { PTY, RELAY };

// The template sets the first server's address; the second server's settings are kept.
constexpr uint16_t written_id = 3001;
constexpr uint16_t kept_id = 3002;
const QByteArray template_address = QByteArrayLiteral("prov.example:20332");

// One record of a settings stream: id, subid and value length, each as two bytes with the low one
// first, then the value. Id 3001 (0x0BB9), subid 0 and the value "abc" give B9 0B 00 00 03 00 61
// 62 63. The length field is 16 bits wide, so a value must stay below 65536 bytes.
QByteArray record_bytes(uint16_t id, uint16_t subid, const QByteArray &value)
{
    QByteArray bytes;
    for (const uint16_t field : {id, subid, uint16_t(value.size())})
        bytes += char(field & 0xFF), bytes += char(field >> 8);
    return bytes + value;
}

// `value` with `address` over its first bytes, NUL-terminated.
QByteArray with_address(QByteArray value, const QByteArray &address)
{
    // The 18 characters of template_address and the NUL replace the first 19 bytes, and whatever
    // follows stays. The size is therefore unchanged for a value of at least 19 bytes; a shorter
    // one would grow to 19.
    value.replace(0, address.size() + 1, address + '\0');
    return value;
}

// The simulator process together with the way to reach its unit over either transport, so that a
// test can be written once for both. start() has to come first: it sets the transport and the slot
// path that target(), at() and settings() go by.
struct Stand_in {
    Simulator_process sim{Worker_harness::scaled(5000)};
    Transport transport = RELAY;
    QTemporaryDir folder;
    QString slot; // pty: the stable path a fixture's slot gives its port

    // Each entry of `units` begins with the unit's id and ends with its type, so "1002:B:40" is
    // unit 1002 of type 40. On the pty the list is ignored: there is a single unit, of type 41,
    // behind the link at `slot`.
    bool start(Transport how, const QStringList &units = {QStringLiteral("1001:A:41")})
    {
        transport = how;
        slot = folder.filePath(QStringLiteral("usb-slot-1"));
        return how == PTY ? sim.start_pty(41, {QStringLiteral("--link"), slot})
                          : sim.start_relay(units);
    }
    TServerAddress server() const
    {
        TServerAddress address;
        address.address = QStringLiteral("127.0.0.1");
        address.port = sim.relay_port();
        return address;
    }
    // The id matters on the relay only; a serial port leads to just one unit.
    Unit_session::Target target(const QString &id = QStringLiteral("1001")) const
    {
        return transport == PTY ? Unit_session::Target::serial(slot)
                                : Unit_session::Target::relay_unit(server(), id);
    }
    // Prefix that addresses a simulator command to one unit: "@1001 " on the relay, and nothing on
    // the pty, where there is no choice of unit.
    QString at(const QString &id) const
    {
        return transport == PTY ? QString() : QStringLiteral("@%1 ").arg(id);
    }
    // Asks the simulator directly, not through the code under test, so the result is independent
    // evidence of what was written. The reply is hex text; decoded, it is a settings stream, which
    // becomes a map looked up by id and subid.
    Settings_map settings(const QString &id = QStringLiteral("1001"))
    {
        return parse_settings_stream(
            QByteArray::fromHex(sim.query(at(id) + QStringLiteral("settings")).toLatin1()));
    }
    int requests(const QString &id = QStringLiteral("1001"))
    {
        return sim.query(at(id) + QStringLiteral("count request")).toInt();
    }
};

// A recipe for type 41 units: the template over two settings, the second kept.
Provision_recipe recipe_for(Stand_in &stand_in)
{
    const Settings_map unit = stand_in.settings();
    Provision_recipe recipe;
    recipe.unit_type = 41;
    recipe.template_file = QStringLiteral("template.zsf");
    for (const uint16_t id : {written_id, kept_id})
        recipe.template_stream +=
            record_bytes(id, 0, with_address(unit.at({id, 0}), template_address));
    // Setting 3002 is in the template with the new address too, so a run that disregarded this
    // entry would overwrite it and full_run() would see the difference.
    recipe.keep.append({kept_id, std::nullopt});
    return recipe;
}

// Both ends belong to the range, as the 14.5 row of checks_data() shows. The expected text for
// 11.5 and 14.5 reads "11.5..14.5".
Provision_recipe::Check range_check(uint16_t id, double min, double max)
{
    Provision_recipe::Check check;
    check.id = id;
    check.range = true;
    check.min = min;
    check.max = max;
    check.expected = QStringLiteral("%1..%2").arg(min).arg(max);
    return check;
}

Provision_recipe::Check text_check(uint16_t id, const QString &text)
{
    Provision_recipe::Check check;
    check.id = id;
    check.text = text;
    check.expected = text;
    return check;
}

// The common settings of these tests. The bound on a unit's return is generous here; firmware()
// shortens it, because one of its units never comes back.
Unit_provisioning::Options unit_options()
{
    Unit_provisioning::Options options;
    options.station = QStringLiteral("test-station");
    options.timing = Worker_harness::fast_timing();
    options.return_bound_ms = Worker_harness::scaled(8000);
    return options;
}

// Runs one unit to its end; the record it finished with.
Provision_record run_unit(const Provision_recipe &recipe, const Unit_session::Target &target,
                          const Unit_provisioning::Options &options = unit_options())
{
    Unit_provisioning unit(recipe, target, options);
    // The spy is attached before start() so that no finish is missed. Its wait() runs the event
    // loop and reports only a signal that arrives meanwhile, so finished() has to come from the
    // loop and not from within start().
    QSignalSpy finished(&unit, &Unit_provisioning::finished);
    unit.start();
    // A run that takes too long gives back a default-constructed record; the caller's own
    // comparisons then have to fail the test.
    if (!finished.wait(Worker_harness::scaled(60000)))
        return {};
    return finished.first().first().value<Provision_record>();
}

// Names in the order the steps were run, a failed one marked with "!": a firmware step that failed
// reads "firmware!".
QStringList step_names(const Provision_record &record)
{
    QStringList names;
    for (const Provision_step_time &step : record.steps)
        names << step_name(step.step) + (step.ok ? QString() : QStringLiteral("!"));
    return names;
}

} // namespace

// Lets the record travel in a QVariant, which is how the spy stores it and
// value<Provision_record>() gets it back.
Q_DECLARE_METATYPE(Provision_record)

class tst_unit_provisioning : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        model_queued_calls_for_tsan();
        qRegisterMetaType<Provision_record>();
    }
    void full_run_data();
    void full_run();
    void unit_of_another_type_gets_nothing_written();
    void patch_changes_only_its_settings_and_a_second_run_writes_nothing();
    void checks_data();
    void checks();
    void link_dropped_during_the_settings_write_data();
    void link_dropped_during_the_settings_write();
    void firmware_data();
    void firmware();
    void stop_lets_the_running_write_end();
    void run_of_many_data();
    void run_of_many();
    void done_units_are_skipped_unless_again();
    void waits_for_units_on_the_list_data();
    void waits_for_units_on_the_list();
    void a_step_that_never_ends_has_its_bound();
    void stop_ends_the_can_step_s_fetch();
    void every_case_of_the_can_round_trip_data();
    void every_case_of_the_can_round_trip();
    void a_store_that_stays_lost_starts_no_unit();
};

void tst_unit_provisioning::full_run_data()
{
    // The column is an int because the local enum is not declared as a metatype; the tests cast it
    // back to Transport.
    QTest::addColumn<int>("transport");
    QTest::newRow("relay") << int(RELAY);
    QTest::newRow("serial port") << int(PTY);
}

// Every step in its order; the template's setting lands, the kept one stays, the label is
// named after the IMEI.
void tst_unit_provisioning::full_run()
{
    QFETCH(int, transport);
    Stand_in stand_in;
    QVERIFY2(stand_in.start(Transport(transport)), qPrintable(stand_in.sim.error_string()));
    const Settings_map before = stand_in.settings();
    Provision_recipe recipe = recipe_for(stand_in);
    recipe.checks << range_check(1252, 11.5, 14.5);
    QTemporaryDir labels;
    recipe.label_model = 8;
    // This subfolder is not created here, so the run has to make it before it can save the label.
    recipe.label_folder = labels.filePath(QStringLiteral("labels"));

    const Provision_record record = run_unit(recipe, stand_in.target());
    QVERIFY2(record.ok, qPrintable(record.failed_step + QLatin1String(": ") + record.reason));
    // There is no "firmware" entry because the recipe names no firmware; a step without work is
    // left out of the record. The list also proves that no step failed, since none has a "!".
    QCOMPARE(step_names(record),
             QStringList({"connect", "identify", "settings", "checks", "label"}));
    QCOMPARE(record.unit_type, 41);
    QCOMPARE(record.imei.size(), 15);
    QCOMPARE(record.station, QStringLiteral("test-station"));
    // A SHA-256 digest written in hex is 64 characters long.
    QCOMPARE(record.settings_sha256.size(), 64);
    QCOMPARE(record.verified, QStringLiteral("yes"));
    QVERIFY(record.kept.contains(QStringLiteral("3002/0")));
    // Filtering for 3002 must leave the list as it is, which means that no other setting was
    // reported as kept.
    QCOMPARE(record.kept.filter(QRegularExpression("^3002/")), record.kept);
    QCOMPARE(record.checks.size(), 1);
    QVERIFY(record.checks.first().passed);
    QCOMPARE(record.label, QDir(recipe.label_folder).filePath(record.imei + ".png"));
    QVERIFY(QFileInfo(record.label).size() > 0);

    const Settings_map after = stand_in.settings();
    QVERIFY(after.at({written_id, 0}).startsWith(template_address));
    QCOMPARE(after.at({kept_id, 0}), before.at({kept_id, 0}));
}

// The type is read before anything is written: the unit gets the connection and the reads,
// and its settings stay as they were.
void tst_unit_provisioning::unit_of_another_type_gets_nothing_written()
{
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY), qPrintable(stand_in.sim.error_string()));
    const Settings_map before = stand_in.settings();
    Provision_recipe recipe = recipe_for(stand_in);
    recipe.unit_type = 40;
    const Provision_record record = run_unit(recipe, stand_in.target());
    QVERIFY(!record.ok);
    QCOMPARE(record.failed_step, QStringLiteral("identify"));
    // The type that was read is recorded even though it did not match, so the record shows which
    // unit was really there.
    QCOMPARE(record.unit_type, 41);
    QVERIFY(record.settings_sha256.isEmpty());
    QCOMPARE(stand_in.settings(), before);
}

// A patch names the settings to change; every other stays as the unit holds it. A run that
// finds the unit holding them already has verified them by its read and writes nothing: a
// run taken up again after its worker stopped does not write twice.
void tst_unit_provisioning::patch_changes_only_its_settings_and_a_second_run_writes_nothing()
{
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY), qPrintable(stand_in.sim.error_string()));
    Settings_map expected = stand_in.settings();
    Provision_recipe recipe;
    recipe.unit_type = 41;
    const QByteArray patched = with_address(expected.at({written_id, 0}), template_address);
    recipe.patch_stream = record_bytes(written_id, 0, patched);
    expected[{written_id, 0}] = patched;

    const Provision_record first = run_unit(recipe, stand_in.target());
    QVERIFY2(first.ok, qPrintable(first.reason));
    QVERIFY(!first.settings_held);
    QCOMPARE(first.verified, QStringLiteral("yes"));
    QCOMPARE(stand_in.settings(), expected);
    QCOMPARE(stand_in.sim.query(QStringLiteral("@1001 count settings")), QStringLiteral("1"));

    const Provision_record second = run_unit(recipe, stand_in.target());
    QVERIFY2(second.ok, qPrintable(second.reason));
    QVERIFY(second.settings_held);
    QCOMPARE(second.verified, QStringLiteral("yes"));
    QCOMPARE(second.settings_sha256, first.settings_sha256);
    QCOMPARE(stand_in.sim.query(QStringLiteral("@1001 count settings")), QStringLiteral("1"));
}

void tst_unit_provisioning::checks_data()
{
    QTest::addColumn<QString>("voltage"); // live parameter 1252 as the unit reports it
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("expected_firmware");
    QTest::addColumn<bool>("ok");
    QTest::newRow("both hold") << "12.6"
                               << "ZV41-1"
                               << "ZV41-1" << true;
    // 14.5 is exactly the upper limit and must pass; a comparison that left out the limit would
    // fail this row.
    QTest::newRow("at the range's edge") << "14.5"
                                         << "ZV41-1"
                                         << "ZV41-1" << true;
    QTest::newRow("below the range") << "9.5"
                                     << "ZV41-1"
                                     << "ZV41-1" << false;
    QTest::newRow("another text") << "12.6"
                                  << "ZV41-2"
                                  << "ZV41-1" << false;
}

void tst_unit_provisioning::checks()
{
    QFETCH(QString, voltage);
    QFETCH(QString, firmware);
    QFETCH(QString, expected_firmware);
    QFETCH(bool, ok);
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY), qPrintable(stand_in.sim.error_string()));
    // The simulator is told what the unit will report before the run begins, so the checks read
    // these values and not its defaults.
    QVERIFY(stand_in.sim.send(QStringLiteral("@1001 set-param 1252 ") + voltage));
    QVERIFY(stand_in.sim.send(QStringLiteral("@1001 set-param 2 ") + firmware));
    // Without template, firmware or label the checks are the only work after identifying, so a
    // failure can come from nothing else in the recipe.
    Provision_recipe recipe;
    recipe.unit_type = 41;
    recipe.checks << range_check(1252, 11.5, 14.5) << text_check(2, expected_firmware);
    const Provision_record record = run_unit(recipe, stand_in.target());
    QCOMPARE(record.ok, ok);
    // Both results are recorded even if the first check fails: with 9.5 V the firmware text is
    // still read and compared.
    QCOMPARE(record.checks.size(), 2);
    QCOMPARE(record.checks[0].value, voltage);
    QCOMPARE(record.checks[1].value, firmware);
    if (!ok)
        QCOMPARE(record.failed_step, QStringLiteral("checks"));
}

void tst_unit_provisioning::link_dropped_during_the_settings_write_data()
{
    // The same two rows, so the cut link is tried over the relay and over the serial port.
    full_run_data();
}

// The unit fails at the step it was in, and keeps the settings it had: a cut upload is not
// taken.
void tst_unit_provisioning::link_dropped_during_the_settings_write()
{
    QFETCH(int, transport);
    Stand_in stand_in;
    QVERIFY2(stand_in.start(Transport(transport)), qPrintable(stand_in.sim.error_string()));
    const Settings_map before = stand_in.settings();
    const Provision_recipe recipe = recipe_for(stand_in);
    QVERIFY(stand_in.sim.send(QStringLiteral("fault close on upload after 3")));
    const Provision_record record = run_unit(recipe, stand_in.target());
    QVERIFY(!record.ok);
    QCOMPARE(record.failed_step, QStringLiteral("settings"));
    // Neither the read-back nor the digest may be filled in for a write that did not complete, or
    // the record would vouch for settings the unit does not have.
    QVERIFY(record.verified.isEmpty());
    QVERIFY(record.settings_sha256.isEmpty());
    QVERIFY(stand_in.sim.send(QStringLiteral("fault clear")));
    QCOMPARE(stand_in.settings(), before);
}

void tst_unit_provisioning::firmware_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<QString>("returns");              // firmware-return
    QTest::addColumn<QString>("version_now");          // the unit's before the run; empty: its own
    QTest::addColumn<QString>("version_after_update"); // empty: the one it had
    QTest::addColumn<bool>("flashed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("after"); // the record's firmware after; "*": the version it had
    const QString wanted = QStringLiteral("ZV41-4.0.0");
    const QString own = QStringLiteral("*");
    QTest::newRow("relay: back with the recipe's version")
        << int(RELAY) << "200" << QString() << wanted << true << true << wanted;
    QTest::newRow("slot: back with the recipe's version")
        << int(PTY) << "200" << QString() << wanted << true << true << wanted;
    QTest::newRow("back with another version")
        << int(RELAY) << "200" << QString() << "ZV41-3.9.9" << true << false << "ZV41-3.9.9";
    QTest::newRow("back with the version it had")
        << int(RELAY) << "200" << QString() << QString() << true << false << own;
    QTest::newRow("never back") << int(RELAY) << "never" << QString() << wanted << true << false
                                << QString();
    QTest::newRow("reports the version already")
        << int(RELAY) << "200" << wanted << wanted << false << true << wanted;
}

void tst_unit_provisioning::firmware()
{
    QFETCH(int, transport);
    QFETCH(QString, returns);
    QFETCH(QString, version_now);
    QFETCH(QString, version_after_update);
    QFETCH(bool, flashed);
    QFETCH(bool, ok);
    QFETCH(QString, after);
    Stand_in stand_in;
    QVERIFY2(stand_in.start(Transport(transport)), qPrintable(stand_in.sim.error_string()));
    const QString at = stand_in.at(QStringLiteral("1001"));
    if (!version_now.isEmpty())
        QVERIFY(stand_in.sim.send(at + QStringLiteral("set-param 2 ") + version_now));
    if (!version_after_update.isEmpty())
        QVERIFY(stand_in.sim.send(at + QStringLiteral("firmware-version ") + version_after_update));
    QVERIFY(stand_in.sim.send(at + QStringLiteral("firmware-return ") + returns));
    Provision_recipe recipe = recipe_for(stand_in);
    recipe.firmware_file = stand_in.folder.filePath(QStringLiteral("fw.bin"));
    recipe.firmware = QByteArray(3000, '\x5a');
    recipe.firmware_version = QStringLiteral("ZV41-4.0.0");
    QFile file(recipe.firmware_file);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(recipe.firmware) == 3000);
    file.close();
    Unit_provisioning::Options options = unit_options();
    options.return_bound_ms = Worker_harness::scaled(3000);
    options.return_poll_ms = 50; // the stand-in's unit is away for 200 ms only

    const Provision_record record = run_unit(recipe, stand_in.target(), options);
    QCOMPARE(record.ok, ok);
    QCOMPARE(step_names(record).contains(QStringLiteral("firmware")) ||
                 step_names(record).contains(QStringLiteral("firmware!")),
             flashed);
    const QString taken = stand_in.sim.query(at + QStringLiteral("firmware"));
    QCOMPARE(taken.section(QLatin1Char(' '), 0, 0), flashed ? QStringLiteral("3000") : "0");
    if (!ok) {
        QCOMPARE(record.failed_step, QStringLiteral("firmware"));
        QVERIFY(record.settings_sha256.isEmpty()); // nothing more was written
    } else {
        QCOMPARE(record.verified, QStringLiteral("yes"));
    }
    // What the unit runs afterwards is what it reported; a unit never back reported nothing.
    const QString own = QStringLiteral("*");
    QCOMPARE(record.firmware_after, after == own ? record.firmware_before : after);
    if (after == own) // the same version is no update, and the record says so
        QVERIFY2(record.reason.contains(QStringLiteral("прежнюю версию")),
                 qPrintable(record.reason));
}

// Ctrl-C during the settings step: the write and its read-back end, no further step starts,
// and the record says where the unit stopped.
void tst_unit_provisioning::stop_lets_the_running_write_end()
{
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY), qPrintable(stand_in.sim.error_string()));
    Provision_recipe recipe = recipe_for(stand_in);
    recipe.checks << range_check(1252, 11.5, 14.5);
    Unit_provisioning unit(recipe, stand_in.target(), unit_options());
    // Stopping from the step's own signal puts the request at the start of the settings step every
    // time, which a timer could not promise.
    QObject::connect(&unit, &Unit_provisioning::step_started, &unit, [&unit](Provision_step step) {
        if (step == Provision_step::settings)
            unit.stop();
    });
    QSignalSpy finished(&unit, &Unit_provisioning::finished);
    unit.start();
    QVERIFY(finished.wait(Worker_harness::scaled(60000)));
    const auto record = finished.first().first().value<Provision_record>();
    QVERIFY(!record.ok);
    // The settings were written and verified, yet the unit does not count as ok. The failed step
    // is the first one that was not begun, so the checks are named although none was made.
    QCOMPARE(record.verified, QStringLiteral("yes"));
    QCOMPARE(record.failed_step, QStringLiteral("checks"));
    QVERIFY(record.checks.isEmpty());
    QVERIFY(stand_in.settings().at({written_id, 0}).startsWith(template_address));
}

void tst_unit_provisioning::run_of_many_data()
{
    QTest::addColumn<int>("parallel");
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("records"); // every attempt's
    QTest::addColumn<int>("provisioned");
    // Three units give three records: one type 41 unit meets the refused upload, the type 40 unit
    // fails to identify, and the other type 41 unit passes.
    QTest::newRow("one at a time, no retry") << 1 << 0 << 3 << 1;
    // The unit with the refused upload gets a second attempt and passes, so there are 3 + 1 = 4
    // records and two provisioned units. The second retry is not used.
    QTest::newRow("three at once, two retries") << 3 << 2 << 4 << 2;
}

// The first settings upload of the run is refused: that unit fails and, with retries, comes
// through from its first step. The unit of another type fails once (a retry cannot help it),
// and neither holds up the others. Every attempt's record reaches the store.
void tst_unit_provisioning::run_of_many()
{
    QFETCH(int, parallel);
    QFETCH(int, retries);
    QFETCH(int, records);
    QFETCH(int, provisioned);
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY, {"1001:A:41", "1002:B:40", "1003:C:41"}),
             qPrintable(stand_in.sim.error_string()));
    Provision_recipe recipe = recipe_for(stand_in);
    recipe.parallel = parallel;
    recipe.retries = retries;
    QVERIFY(stand_in.sim.send(QStringLiteral("fault upload 3 times 1")));
    Memory_store store;
    Provision_run::Options options;
    options.unit = unit_options();
    Provision_run run(recipe, store, options);
    // With no ids given, the run takes the units on the server's list, here all three.
    run.set_relay_targets(stand_in.server(), {});
    QSignalSpy finished(&run, &Provision_run::finished);
    run.start();
    QVERIFY(finished.wait(Worker_harness::scaled(120000)));
    // False in both rows, because the type 40 unit fails whatever the number of retries.
    QCOMPARE(finished.first().first().toBool(), false);

    QCOMPARE(store.saved.size(), records);
    QStringList failed_steps;
    for (const Provision_record &record : qAsConst(store.saved))
        if (!record.ok)
            failed_steps << record.failed_step;
    // Units that run at the same time may finish in either order, so the steps are sorted before
    // they are compared.
    failed_steps.sort();
    QCOMPARE(failed_steps, QStringList({"identify", "settings"}));
    QCOMPARE(store.done.size(), provisioned);
}

// A second run with the same store leaves the unit it finished alone, unless asked again.
void tst_unit_provisioning::done_units_are_skipped_unless_again()
{
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY), qPrintable(stand_in.sim.error_string()));
    const Provision_recipe recipe = recipe_for(stand_in);
    Memory_store store;
    struct Pass {
        bool again;
        int skipped;
        int saved_after;
    };
    // The passes share one store and depend on their order: the first provisions the unit, the
    // second finds it done and saves nothing, and the third is told to do it again and adds a
    // second record.
    for (const Pass &pass : {Pass{false, 0, 1}, Pass{false, 1, 1}, Pass{true, 0, 2}}) {
        Provision_run::Options options;
        options.unit = unit_options();
        options.again = pass.again;
        Provision_run run(recipe, store, options);
        run.set_relay_targets(stand_in.server(), {QStringLiteral("1001")});
        QSignalSpy finished(&run, &Provision_run::finished);
        QSignalSpy skipped(&run, &Provision_run::unit_skipped);
        run.start();
        QVERIFY(finished.wait(Worker_harness::scaled(60000)));
        // A run that only skipped its unit still finishes, and counts as a success.
        QVERIFY(finished.first().first().toBool());
        QCOMPARE(skipped.size(), pass.skipped);
        QCOMPARE(store.saved.size(), pass.saved_after);
    }
}

void tst_unit_provisioning::waits_for_units_on_the_list_data()
{
    QTest::addColumn<bool>("appears");
    QTest::newRow("the unit appears") << true;
    QTest::newRow("it never does: the deadline ends the run") << false;
}

// --wait: the server's list is fetched again until every named unit was provisioned; one that
// never shows up is reported as not started when the deadline passes.
void tst_unit_provisioning::waits_for_units_on_the_list()
{
    QFETCH(bool, appears);
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY, {"1001:A:41", "1002:B:41"}),
             qPrintable(stand_in.sim.error_string()));
    Provision_recipe recipe = recipe_for(stand_in);
    recipe.deadline_s = 2;
    // Unplugged before the run starts, so the first list has only 1001 although both ids were
    // named.
    QVERIFY(stand_in.sim.send(QStringLiteral("@1002 unplug")));
    Memory_store store;
    Provision_run::Options options;
    options.unit = unit_options();
    options.wait = true;
    options.list_interval_ms = 50;
    Provision_run run(recipe, store, options);
    run.set_relay_targets(stand_in.server(), {QStringLiteral("1001"), QStringLiteral("1002")});
    QSignalSpy finished(&run, &Provision_run::finished);
    QSignalSpy not_started(&run, &Provision_run::unit_not_started);
    QSignalSpy first_done(&run, &Provision_run::unit_finished);
    run.start();
    // Unit 1002 is plugged in only after 1001 has finished. The run then has no unit left to work
    // on and must keep fetching the list instead of ending.
    QVERIFY(first_done.wait(Worker_harness::scaled(20000)));
    if (appears)
        QVERIFY(stand_in.sim.send(QStringLiteral("@1002 plug")));
    QVERIFY(finished.wait(Worker_harness::scaled(20000)));
    // A named unit that never appeared makes the whole run a failure, even though 1001 was
    // provisioned and stays in the store.
    QCOMPARE(finished.first().first().toBool(), appears);
    QCOMPARE(store.done.size(), appears ? 2 : 1);
    QCOMPARE(not_started.size(), appears ? 0 : 1);
    if (!appears)
        QCOMPARE(not_started.first().first().toString(), QStringLiteral("1002"));
}

// A unit type without a CAN processor never answers the CAN information request (the worker
// keeps it for a unit that has one): the CAN step ends at its stage's bound, never hangs.
void tst_unit_provisioning::a_step_that_never_ends_has_its_bound()
{
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY, {QStringLiteral("1001:A:40")}),
             qPrintable(stand_in.sim.error_string()));
    Provision_recipe recipe;
    recipe.unit_type = 40;
    recipe.can_update = Provision_recipe::Can_update::latest;
    Unit_provisioning::Options options = unit_options();
    options.step_margin_ms = 200;
    const Provision_record record = run_unit(recipe, stand_in.target(), options);
    QVERIFY(!record.ok);
    QCOMPARE(record.failed_step, QStringLiteral("can"));
    QVERIFY2(
        record.reason.startsWith(QStringLiteral("информация о CAN-процессоре не прочитана за ")),
        qPrintable(record.reason));
}

// Ctrl-C while the CAN-LOG service keeps the fetch waiting: the step ends at once.
void tst_unit_provisioning::stop_ends_the_can_step_s_fetch()
{
    Canlog_process canlog;
    QVERIFY2(canlog.start({"--login", "tech", "--password", "secret"}),
             qPrintable(canlog.error_string()));
    QVERIFY(canlog.send(QStringLiteral("fault stall-after 0")));
    const Canlog_account account(canlog.port());
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY), qPrintable(stand_in.sim.error_string()));
    Provision_recipe recipe;
    recipe.unit_type = 41;
    recipe.can_update = Provision_recipe::Can_update::latest;
    Unit_provisioning unit(recipe, stand_in.target(), unit_options());
    QObject::connect(&unit, &Unit_provisioning::step_started, &unit, [&unit](Provision_step step) {
        if (step == Provision_step::can)
            QTimer::singleShot(300, &unit, [&unit] { unit.stop(); }); // the fetch is under way
    });
    QSignalSpy finished(&unit, &Unit_provisioning::finished);
    QElapsedTimer clock;
    clock.start();
    unit.start();
    QVERIFY(finished.wait(Worker_harness::scaled(20000)));
    const auto record = finished.first().first().value<Provision_record>();
    QCOMPARE(record.failed_step, QStringLiteral("can"));
    QCOMPARE(record.reason, QStringLiteral("остановлено во время обновления ПО CAN-процессора"));
    QVERIFY2(clock.elapsed() < Worker_harness::scaled(10000),
             qPrintable(QString::number(clock.elapsed())));
}

void tst_unit_provisioning::every_case_of_the_can_round_trip_data()
{
    add_can_round_trip_rows();
}

// Each case through a recipe's CAN step: the unit passes it only when its processor reached
// 100, its record then names the version the processor reports after the update, and the
// failure names the outcome otherwise.
void tst_unit_provisioning::every_case_of_the_can_round_trip()
{
    QFETCH(int, index);
    const Can_round_trip_case &row = can_round_trip_cases()[index];
    Canlog_process canlog;
    QVERIFY2(canlog.start({"--login", "tech", "--password", "secret"}),
             qPrintable(canlog.error_string()));
    for (const QString &line : row.canlog)
        QVERIFY2(canlog.send(line), qPrintable(canlog.error_string()));
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY), qPrintable(stand_in.sim.error_string()));
    for (const QString &line : can_round_trip_unit_lines(row, stand_in.at(QStringLiteral("1001"))))
        QVERIFY2(stand_in.sim.send(line), qPrintable(stand_in.sim.error_string()));
    const Canlog_account account(canlog.port());
    Provision_recipe recipe;
    recipe.unit_type = 41;
    recipe.can_update = Provision_recipe::Can_update::latest;
    Unit_provisioning::Options options = unit_options();
    options.can.poll_ms = can_test_poll_ms;
    options.can.stall_ms = Worker_harness::scaled(can_test_stall_ms);
    const Provision_record record = run_unit(recipe, stand_in.target(), options);
    QCOMPARE(record.ok, row.result == Can_update_result::done);
    if (record.ok) {
        QCOMPARE(record.can_version, QStringLiteral("X03-0a-20")); // one software version on
        return;
    }
    QCOMPARE(record.failed_step, QStringLiteral("can"));
    QCOMPARE(record.reason, row.text);
    QVERIFY(record.can_version.isEmpty());
}

// A store lost for good: the unit under way keeps its record in the journal, no other unit
// starts, and after its retries the run ends with every other target not started.
void tst_unit_provisioning::a_store_that_stays_lost_starts_no_unit()
{
    Stand_in stand_in;
    QVERIFY2(stand_in.start(RELAY, {"1001:A:41", "1002:B:41", "1003:C:41"}),
             qPrintable(stand_in.sim.error_string()));
    Provision_recipe recipe = recipe_for(stand_in);
    Memory_store store;
    QTemporaryDir data;
    Provision_run::Options options;
    options.unit = unit_options();
    options.store_retry_ms = 20;
    options.store_retries = 3;
    options.journal_path = data.filePath(QStringLiteral("journal.json"));
    Provision_run run(recipe, store, options);
    run.set_relay_targets(stand_in.server(), {});
    QObject::connect(&run, &Provision_run::unit_step, &run,
                     [&store](const QString &, Provision_step step) {
                         if (step == Provision_step::settings)
                             store.down = true;
                     });
    QSignalSpy finished(&run, &Provision_run::finished);
    QSignalSpy not_started(&run, &Provision_run::unit_not_started);
    QSignalSpy unit_finished(&run, &Provision_run::unit_finished);
    run.start();
    QVERIFY(finished.wait(Worker_harness::scaled(60000)));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(unit_finished.size(), 1); // the one under way; the others never started
    QVERIFY(unit_finished.first().at(1).value<Provision_record>().ok);
    QCOMPARE(not_started.size(), 2);
    QCOMPARE(run.records_not_stored(), 1);
    QVERIFY(store.saved.isEmpty());
    Record_journal journal(options.journal_path);
    QCOMPARE(journal.count(store.description()), 1);
    // The next run on the store, once it answers, stores what the journal kept.
    store.down = false;
    QString error;
    QCOMPARE(journal.flush(store, &error), 1);
    QCOMPARE(store.saved.size(), 1);
    QVERIFY(!QFile::exists(options.journal_path));
}

QTEST_MAIN(tst_unit_provisioning)
#include "tst_unit_provisioning.moc"
