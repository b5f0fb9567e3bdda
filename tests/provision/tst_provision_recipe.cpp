// The provisioning recipe as a line or fleet engineer writes it: every mistake is reported with
// its line before any unit is reached, the files it names are read and judged by the same
// guards as everywhere else, and a good recipe gives every field. The lines are checked in
// English (the translation installed) and, for the tables, in Russian as well.
#include "device_config.h"
#include "file_mistake_lines.h"
#include "program_settings.h"
#include "provision_recipe.h"
#include "settings_image.h"

#include <QtTest>

#include <memory>

namespace
{

const Signing_key demo_key{0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};
const Signing_key other_key{1, 2, 3, 4};

QByteArray signed_template(uint8_t unit_type, const Signing_key &key)
{
    auto record = std::make_unique<Device_config>();
    record->set_unit_capabilities(unit_type);
    return settings_image::build(*record, key);
}

} // namespace

class tst_provision_recipe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mistakes_data();
    void mistakes();
    void full_recipe();
    void only_the_unit();
    void paths_are_relative_to_the_recipe();
    void template_forms_data();
    void template_forms();
    void template_files();
    void unreadable_recipe();
    void size_limit();
    void can_update_needs_the_account();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    bool write(const QString &name, const QByteArray &bytes) const;
    // Loads `text` as recipe.ini; the error lines with the recipe's path and folder as R and D.
    std::optional<Provision_recipe> load(const QByteArray &text, QStringList *errors) const;
    // The same mistakes said without the translation, as the Russian window says them.
    QString russian_problem(const QByteArray &text, const QStringList &english);

    QTemporaryDir dir;
    file_mistake_lines::English english;
};

bool tst_provision_recipe::write(const QString &name, const QByteArray &bytes) const
{
    QDir(dir.path()).mkpath(QFileInfo(path(name)).path());
    QFile file(path(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::optional<Provision_recipe> tst_provision_recipe::load(const QByteArray &text,
                                                           QStringList *errors) const
{
    if (!write(QStringLiteral("recipe.ini"), text))
        return std::nullopt;
    QString error;
    std::optional<Provision_recipe> recipe = Provision_recipe::load(path("recipe.ini"), &error);
    if (errors)
        *errors = error.replace(path("recipe.ini"), QStringLiteral("R"))
                      .replace(dir.path(), QStringLiteral("D"))
                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return recipe;
}

QString tst_provision_recipe::russian_problem(const QByteArray &text, const QStringList &english_lines)
{
    english.off();
    QStringList russian;
    load(text, &russian);
    english.on();
    return file_mistake_lines::russian_problem(english_lines, russian);
}

void tst_provision_recipe::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(english.load());
    Program_settings settings;
    settings.signing_key = demo_key;
    settings.canlog_address = QStringLiteral("canlog.example");
    settings.canlog_login = QStringLiteral("line");
    Program_settings::set_instance(settings);
    QVERIFY(write(QStringLiteral("fw.bin"), QByteArray(1000, '\x5A')));
    QVERIFY(write(QStringLiteral("empty.bin"), QByteArray()));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("firmware.d")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("labels")));
    QVERIFY(write(QStringLiteral("t41.zsf"), signed_template(41, demo_key)));
    QVERIFY(write(QStringLiteral("t40.zsf"), signed_template(40, demo_key)));
    QVERIFY(write(QStringLiteral("foreign.zsf"), signed_template(41, other_key)));
    QByteArray damaged = signed_template(41, demo_key);
    damaged[damaged.size() - 3] = char(damaged[damaged.size() - 3] ^ 0x01);
    QVERIFY(write(QStringLiteral("damaged.zsf"), damaged));
    QVERIFY(write(QStringLiteral("cut.zsf"), signed_template(41, demo_key).left(20)));
    QVERIFY(write(QStringLiteral("t41.txt"), "unit-type 41\n3102/0 = on\n"));
    QVERIFY(write(QStringLiteral("t40.txt"), "unit-type 40\n3102/0 = on\n"));
    QVERIFY(write(QStringLiteral("bad41.txt"), "# for the line\nunit-type 41\n3357/0 = hex:00\n"));
    QVERIFY(write(QStringLiteral("binary.bin"), QByteArray(100, '\0') + "firmware"));
    QVERIFY(write(QStringLiteral("cp1251.txt"),
                  "unit-type 41\n# \xcf\xe0\xf0\xee\xeb\xfc\n3102/0 = on\n"));
}

void tst_provision_recipe::mistakes_data()
{
    QTest::addColumn<QByteArray>("recipe");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("no unit type") << QByteArray("[run]\nparallel = 2\n")
                                  << QStringList{"R:1: [unit] type: missing: every recipe names "
                                                 "the unit type it is for"};
    QTest::newRow("unknown unit type")
        << QByteArray("; line station 3\n[unit]\ntype = 99   ; not ours\n")
        << QStringList{"R:3: [unit] type: unknown unit type \"99\" (known: 36, 37, 38, 39, 40, "
                       "41, 42, 45)"};
    QTest::newRow("shape: every mistake, in line order")
        << QByteArray("station = 4\n"
                      "[unit]\n"
                      "type = 41\n"
                      "colour = red\n"
                      "[extras]\n"
                      "a = b\n"
                      "[run]\n"
                      "parallel = 65\n"
                      "parallel = 2\n"
                      "just words\n"
                      "retries =\n"
                      "[unit]\n")
        << QStringList{
               "R:1: station: outside any section",
               "R:4: [unit] colour: unknown key (known: type)",
               "R:5: [extras]: unknown section (known: unit, firmware, settings, can, checks, "
               "label, run, station)",
               "R:8: [run] parallel: takes a number of units from 1 to 64, not \"65\"",
               "R:9: [run] parallel: given twice (first on line 8)",
               "R:10: [run]: not a [section] nor a key = value line: just words",
               "R:11: [run] retries: no value",
               "R:12: [unit]: given twice (first on line 2)",
           };
    QTest::newRow("firmware file refused by the upload guard")
        << QByteArray("[unit]\ntype = 41\n[firmware]\nfile = empty.bin\nversion = ZV41-4\n")
        << QStringList{"R:4: [firmware] file: D/empty.bin is empty"};
    QTest::newRow("firmware file missing, or a folder")
        << QByteArray("[unit]\ntype = 41\n[firmware]\nfile = gone.bin\nversion = ZV41-4\n"
                      "[run]\nstore = firmware.d\n")
        << QStringList{"R:4: [firmware] file: no such file: D/gone.bin",
                       "R:7: [run] store: D/firmware.d is not a regular file (a folder, device "
                       "or pipe)"};
    QTest::newRow("firmware folder")
        << QByteArray("[unit]\ntype = 41\n[firmware]\nfile = firmware.d\nversion = ZV41-4\n")
        << QStringList{"R:4: [firmware] file: D/firmware.d is not a regular file (a folder, "
                       "device or pipe)"};
    QTest::newRow("firmware without version, version without file")
        << QByteArray("[unit]\ntype = 41\n[firmware]\nfile = fw.bin\n")
        << QStringList{"R:4: [firmware] version: missing: the version the unit must report "
                       "after the update goes with the file"};
    QTest::newRow("version without file")
        << QByteArray("[unit]\ntype = 41\n[firmware]\nversion = ZV41-4\n")
        << QStringList{"R:4: [firmware] version: given without file: there is nothing to "
                       "update to"};
    QTest::newRow("version longer than a unit reports")
        << QByteArray("[unit]\ntype = 41\n[firmware]\nfile = fw.bin\nversion = ") +
               QByteArray(51, 'v') + "\n"
        << QStringList{"R:5: [firmware] version: longer than the 50 characters a unit reports"};
    QTest::newRow("settings")
        << QByteArray("[unit]\ntype = 41\n[settings]\ntemplate = t41.zsf\n"
                      "keep = 3102, 3102/0, 3357, 3x, 3102/99\n")
        << QStringList{"R:5: [settings] keep: takes ID or ID/SUBID, separated by commas, not "
                       "\"3x\"",
                       "R:5: [settings] keep: unit type 41 has no such setting: 3357, 3102/99"};
    QTest::newRow("keep without template")
        << QByteArray("[unit]\ntype = 41\n[settings]\nkeep = 3102\n")
        << QStringList{"R:4: [settings] keep: given without template or patch: nothing is "
                       "written that could replace these settings"};
    QTest::newRow("checks") << QByteArray(
                                   "[unit]\ntype = 41\n[checks]\n9999 = 1..2\n1252 = 14.5..11.5\n"
                                   "1252 = 11\nlevel = 3\n113 = 1..x\n")
                            << QStringList{
                                   "R:4: [checks] 9999: no such live parameter",
                                   "R:5: [checks] 1252: MIN is greater than MAX in \"14.5..11.5\"",
                                   "R:6: [checks] 1252: given twice (first on line 5)",
                                   "R:7: [checks] level: no such live parameter",
                                   "R:8: [checks] 113: MIN..MAX takes two numbers, not \"1..x\""};
    QTest::newRow("checks: a decimal comma, a text for a number")
        << QByteArray("[unit]\ntype = 41\n[checks]\n1252 = 11,5..14,5\n113 = many\n"
                      "2 = 11,5..14,5\n")
        << QStringList{"R:4: [checks] 1252: live parameter 1252 is a number: takes MIN..MAX or a "
                       "number, with a decimal point, not \"11,5..14,5\"",
                       "R:5: [checks] 113: live parameter 113 is a number: takes MIN..MAX or a "
                       "number, with a decimal point, not \"many\""};
    QTest::newRow("can: a unit type without a CAN processor")
        << QByteArray("[unit]\ntype = 40\n[can]\nupdate = latest\n")
        << QStringList{"R:4: [can] update: unit type 40 has no CAN processor: there is nothing "
                       "to update (none leaves the step out)"};
    QTest::newRow("can")
        << QByteArray("[unit]\ntype = 41\n[can]\nupdate = sometimes\n")
        << QStringList{"R:4: [can] update: takes none, latest or a version number from 0 to "
                       "255, not \"sometimes\""};
    QTest::newRow("can version out of range")
        << QByteArray("[unit]\ntype = 41\n[can]\nupdate = 256\n")
        << QStringList{"R:4: [can] update: takes none, latest or a version number from 0 to "
                       "255, not \"256\""};
    QTest::newRow("label: unknown model, both targets")
        << QByteArray("[unit]\ntype = 41\n[label]\nmodel = 7\nfolder = labels\nprinter = P\n")
        << QStringList{"R:4: [label] model: unknown label model \"7\" (known: 0, 1, 2, 3, 4, "
                       "5, 6, 8)",
                       "R:6: [label] printer: give folder or printer, not both"};
    QTest::newRow("label: nothing to label on")
        << QByteArray("[unit]\ntype = 41\n[label]\n")
        << QStringList{"R:3: [label] model: missing: the label model to print",
                       "R:3: [label]: needs folder = FOLDER or printer = NAME"};
    QTest::newRow("label folder missing")
        << QByteArray("[unit]\ntype = 41\n[label]\nmodel = 8\nfolder = gone\n")
        << QStringList{"R:5: [label] folder: no such folder: D/gone"};
    QTest::newRow("run")
        << QByteArray("[unit]\ntype = 41\n[run]\nparallel = 0\nretries = 11\ndeadline = 0\n"
                      "store = mysql://db/x\n")
        << QStringList{"R:4: [run] parallel: takes a number of units from 1 to 64, not \"0\"",
                       "R:5: [run] retries: takes a number from 0 to 10, not \"11\"",
                       "R:6: [run] deadline: takes a whole number of seconds greater than 0, "
                       "not \"0\"",
                       "R:7: [run] store: takes a postgresql:// address or a file path"};
    QTest::newRow("run: store in a missing folder; the repeated store is not read")
        << QByteArray("[unit]\ntype = 41\n[run]\nstore = gone/p.sqlite\n[run]\n"
                      "store = postgresql://\n")
        << QStringList{"R:4: [run] store: no such folder: D/gone",
                       "R:5: [run]: given twice (first on line 3)",
                       "R:6: [run] store: given twice (first on line 4)"};
    QTest::newRow("run: lease, and a store address with an unknown sslmode")
        << QByteArray("[unit]\ntype = 41\n[run]\nlease = 0\n"
                      "store = postgresql://line@db.example/units?sslmode=bogus\n")
        << QStringList{"R:4: [run] lease: takes a whole number of seconds from 1 to 86400, not "
                       "\"0\"",
                       "R:5: [run] store: sslmode takes disable, allow, prefer, require, "
                       "verify-ca or verify-full, not \"bogus\""};
    QTest::newRow("run: store address without a host")
        << QByteArray("[unit]\ntype = 41\n[run]\nstore = postgresql:///units\n")
        << QStringList{"R:4: [run] store: not a postgresql://[USER@]HOST[:PORT]/DATABASE "
                       "address"};
    QTest::newRow("station") << QByteArray("[unit]\ntype = 41\n[station]\nserial = /dev/a, /dev/a\n"
                                           "relay = relay.example:70000\nautostart = yes\n")
                             << QStringList{
                                    "R:4: [station] serial: /dev/a is named twice",
                                    "R:5: [station] relay: give serial or relay, not both",
                                    "R:5: [station] relay: takes HOST:PORT (port 1 to 65535), not "
                                    "\"relay.example:70000\"",
                                    "R:6: [station] autostart: takes true or false, not \"yes\""};
    QTest::newRow("station units without relay")
        << QByteArray("[unit]\ntype = 41\n[station]\nunits = 7, 8\n")
        << QStringList{"R:4: [station] units: given without relay"};
}

void tst_provision_recipe::mistakes()
{
    QFETCH(QByteArray, recipe);
    QFETCH(QStringList, errors);
    QStringList got;
    QVERIFY(!load(recipe, &got));
    QCOMPARE(got, errors);
    const QString russian = russian_problem(recipe, got);
    QVERIFY2(russian.isEmpty(), qPrintable(russian));
}

void tst_provision_recipe::full_recipe()
{
    QStringList errors;
    const std::optional<Provision_recipe> r =
        load("; the line's recipe\n"
             "[unit]\n"
             "type = 41                      ; a unit of another type fails\n"
             "[firmware]\n"
             "file = fw.bin\n"
             "version = ZV41-4.0.0 build 2026-12-01   ; live parameter 2\n"
             "[settings]\n"
             "template = t41.zsf\n"
             "keep = 3005/0, 3007\n"
             "[can]\n"
             "update = latest\n"
             "[checks]\n"
             "1252 = 11.5..14.5\n"
             "2 = ZV41-4.0.0 build 2026-12-01\n"
             "113 = -1 .. 5e3\n"
             "[label]\n"
             "model = 8\n"
             "folder = labels\n"
             "[run]\n"
             "parallel = 8\n"
             "retries = 1\n"
             "deadline = 3600\n"
             "store = provision.sqlite\n"
             "# the fixture\n"
             "[station]\n"
             "serial = /dev/serial/by-path/pci-0:1.1, /dev/serial/by-path/pci-0:1.2\n"
             "autostart = true\n",
             &errors);
    QVERIFY2(r, qPrintable(errors.join('\n')));
    QCOMPARE(r->path, path("recipe.ini"));
    QCOMPARE(r->unit_type, 41);
    QCOMPARE(r->firmware_file, path("fw.bin"));
    QCOMPARE(r->firmware, QByteArray(1000, '\x5A'));
    QCOMPARE(r->firmware_version, QStringLiteral("ZV41-4.0.0 build 2026-12-01"));
    QCOMPARE(r->template_file, path("t41.zsf"));
    QCOMPARE(r->template_stream, signed_template(41, demo_key).mid(settings_image::stream_offset));
    QCOMPARE(r->keep.size(), 2);
    QCOMPARE(r->keep[0].id, uint16_t(3005));
    QCOMPARE(r->keep[0].subid, std::optional<uint16_t>(0));
    QCOMPARE(r->keep[1].id, uint16_t(3007));
    QVERIFY(!r->keep[1].subid);
    QCOMPARE(r->can_update, Provision_recipe::Can_update::latest);
    QCOMPARE(r->checks.size(), 3);
    QCOMPARE(r->checks[0].id, uint16_t(1252));
    QVERIFY(r->checks[0].range);
    QCOMPARE(r->checks[0].min, 11.5);
    QCOMPARE(r->checks[0].max, 14.5);
    QCOMPARE(r->checks[0].expected, QStringLiteral("11.5..14.5"));
    QCOMPARE(r->checks[1].id, uint16_t(2));
    QVERIFY(!r->checks[1].range);
    QCOMPARE(r->checks[1].text, QStringLiteral("ZV41-4.0.0 build 2026-12-01"));
    QCOMPARE(r->checks[2].min, -1.0);
    QCOMPARE(r->checks[2].max, 5000.0);
    QCOMPARE(r->label_model, 8);
    QCOMPARE(r->label_folder, path("labels"));
    QVERIFY(r->label_printer.isEmpty());
    QVERIFY(r->has_label());
    QCOMPARE(r->parallel, 8);
    QCOMPARE(r->retries, 1);
    QCOMPARE(r->deadline_s, 3600);
    QCOMPARE(r->store, path("provision.sqlite"));
    QCOMPARE(r->store_shown(), QDir::toNativeSeparators(path("provision.sqlite")));
    QCOMPARE(r->station_serial, (QStringList{QStringLiteral("/dev/serial/by-path/pci-0:1.1"),
                                             QStringLiteral("/dev/serial/by-path/pci-0:1.2")}));
    QVERIFY(r->station_relay.isEmpty());
    QVERIFY(r->station_autostart);
}

void tst_provision_recipe::only_the_unit()
{
    const std::optional<Provision_recipe> r = load("[unit]\ntype = 41\n", nullptr);
    QVERIFY(r);
    QCOMPARE(r->unit_type, 41);
    QVERIFY(r->firmware_file.isEmpty() && r->firmware.isEmpty() && r->firmware_version.isEmpty());
    QVERIFY(r->template_file.isEmpty() && r->template_stream.isEmpty() && r->keep.isEmpty());
    QCOMPARE(r->can_update, Provision_recipe::Can_update::none);
    QVERIFY(r->checks.isEmpty());
    QVERIFY(!r->has_label());
    QCOMPARE(r->parallel, 1);
    QCOMPARE(r->retries, 0);
    QCOMPARE(r->deadline_s, 3600);
    QVERIFY(r->store.isEmpty()); // --store or the default store
    QVERIFY(r->station_serial.isEmpty() && r->station_relay.isEmpty());
    QVERIFY(r->station_units.isEmpty());
    QVERIFY(!r->station_autostart);

    // Model 0 labels too; a printer name may hold a '#' that touches it; a relay station.
    const std::optional<Provision_recipe> relay =
        load("[unit]\ntype = 41\n[label]\nmodel = 0\nprinter = Line#2 Zebra  # the left one\n"
             "[can]\nupdate = 17\n[run]\nstore = postgresql://line:secret@db.example:5432/units\n"
             "[station]\nrelay = relay.example:9000\nunits = 1001, 1002,1001\n",
             nullptr);
    QVERIFY(relay);
    QCOMPARE(relay->label_model, 0);
    QCOMPARE(relay->label_printer, QStringLiteral("Line#2 Zebra"));
    QVERIFY(relay->has_label());
    QCOMPARE(relay->can_update, Provision_recipe::Can_update::version);
    QCOMPARE(relay->can_version, 17);
    QCOMPARE(relay->store, QStringLiteral("postgresql://line:secret@db.example:5432/units"));
    QCOMPARE(relay->store_shown(), QStringLiteral("postgresql://line@db.example:5432/units"));
    QCOMPARE(relay->station_relay, QStringLiteral("relay.example:9000"));
    QCOMPARE(relay->station_units, (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
}

// The recipe's folder, not the current one, is where its files are found: a recipe given by a
// relative path in another folder, naming files beside it and above it.
void tst_provision_recipe::paths_are_relative_to_the_recipe()
{
    QVERIFY(write(QStringLiteral("line/recipe.ini"),
                  "[unit]\ntype = 41\n[firmware]\nfile = ../fw.bin\nversion = v\n"
                  "[settings]\ntemplate = ../t41.txt\n[label]\nmodel = 4\nfolder = .\n"
                  "[run]\nstore = records/../p.sqlite\n"));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QString error;
    const std::optional<Provision_recipe> r =
        Provision_recipe::load(QStringLiteral("line/recipe.ini"), &error);
    QDir::setCurrent(previous);
    QVERIFY2(r, qPrintable(error));
    QCOMPARE(r->path, path("line/recipe.ini"));
    QCOMPARE(r->firmware_file, path("fw.bin"));
    QCOMPARE(r->template_file, path("t41.txt"));
    QCOMPARE(r->label_folder, path("line"));
    QCOMPARE(r->store, path("line/p.sqlite"));

    // Error lines name the recipe as it was given.
    QVERIFY(write(QStringLiteral("line/bad.ini"), "[unit]\ntype = 1\n"));
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(!Provision_recipe::load(QStringLiteral("line/bad.ini"), &error));
    QDir::setCurrent(previous);
    QVERIFY2(error.startsWith(QStringLiteral("line/bad.ini:2: [unit] type: unknown unit type")),
             qPrintable(error));
}

void tst_provision_recipe::template_forms_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error"); // empty: taken

    const QString templ = QStringLiteral("template"), patch = QStringLiteral("patch");
    QTest::newRow("signed") << templ << "t41.zsf" << QString();
    QTest::newRow("text form") << templ << "t41.txt" << QString();
    QTest::newRow("damaged") << templ << "damaged.zsf"
                             << "the settings file is damaged or signed with another key";
    QTest::newRow("signed with another key")
        << templ << "foreign.zsf" << "the settings file is damaged or signed with another key";
    QTest::newRow("cut before its header")
        << templ << "cut.zsf" << "the settings file is cut short: not even its header is there";
    QTest::newRow("not a settings file, text")
        << templ << "fw.bin"
        << "neither a settings file nor settings as text (which begin with \"unit-type N\")";
    QTest::newRow("settings text refused")
        << templ << "bad41.txt" << "line 3 of the settings text: unit type 41 has no setting 3357/0";
    QTest::newRow("another unit type's file")
        << templ << "t40.zsf" << "it holds the settings of unit type 40, not of unit type 41";
    QTest::newRow("another unit type's text")
        << templ << "t40.txt" << "the settings text is for unit type 40, not for unit type 41";
    QTest::newRow("not a settings file, binary")
        << templ << "binary.bin" << "not a settings file: no SETTINGS header";
    QTest::newRow("settings text with a Windows-1251 byte")
        << templ << "cp1251.txt" << "line 2 of the settings text: not UTF-8 text";

    const QString text_only = QStringLiteral("a patch is settings as text, which begins with "
                                             "\"unit-type N\" and names only the settings to "
                                             "change");
    QTest::newRow("patch") << patch << "t41.txt" << QString();
    QTest::newRow("patch: a signed file") << patch << "t41.zsf" << text_only;
    QTest::newRow("patch: not settings") << patch << "fw.bin" << text_only;
    QTest::newRow("patch: text refused")
        << patch << "bad41.txt" << "line 3 of the settings text: unit type 41 has no setting 3357/0";
    QTest::newRow("patch: another unit type's text")
        << patch << "t40.txt" << "the settings text is for unit type 40, not for unit type 41";
    QTest::newRow("patch: a Windows-1251 byte")
        << patch << "cp1251.txt" << "line 2 of the settings text: not UTF-8 text";
}

void tst_provision_recipe::template_forms()
{
    QFETCH(QString, key);
    QFETCH(QString, file);
    QFETCH(QString, error);
    QStringList errors;
    const QByteArray recipe =
        "[unit]\ntype = 41\n[settings]\n" + key.toUtf8() + " = " + file.toUtf8() + "\n";
    const std::optional<Provision_recipe> r = load(recipe, &errors);
    if (error.isEmpty()) {
        QVERIFY2(r, qPrintable(errors.join('\n')));
        QVERIFY(r->has_settings_step());
        QCOMPARE((key == QLatin1String("patch") ? r->patch_stream : r->template_stream).isEmpty(),
                 false);
        return;
    }
    QVERIFY(!r);
    QCOMPARE(errors,
             QStringList{QStringLiteral("R:4: [settings] %1: D/%2: %3").arg(key, file, error)});
    const QString russian = russian_problem(recipe, errors);
    QVERIFY2(russian.isEmpty(), qPrintable(russian));
}

// A template that cannot be read at all is named once, by the file's own problem.
void tst_provision_recipe::template_files()
{
    QStringList errors;
    QVERIFY(!load("[unit]\ntype = 41\n[settings]\ntemplate = gone.zsf\n[label]\nmodel = 8\n"
                  "printer = P\n[settings]\ntemplate = labels\n",
                  &errors));
    QCOMPARE(errors, (QStringList{"R:4: [settings] template: no such file: D/gone.zsf",
                                  "R:8: [settings]: given twice (first on line 3)",
                                  "R:9: [settings] template: given twice (first on line 4)"}));
    QVERIFY(!load("[unit]\ntype = 41\n[settings]\ntemplate = labels\n", &errors));
    QCOMPARE(errors, QStringList{"R:4: [settings] template: D/labels is not a regular file (a "
                                 "folder, device or pipe)"});
}

void tst_provision_recipe::unreadable_recipe()
{
    QString error;
    QVERIFY(!Provision_recipe::load(path("none.ini"), &error));
    QCOMPARE(error, QStringLiteral("%1: no such file").arg(path("none.ini")));
    QVERIFY(!Provision_recipe::load(path("labels"), &error));
    QCOMPARE(
        error,
        QStringLiteral("%1: not a regular file (a folder, device or pipe)").arg(path("labels")));
    // A byte that is not text is named with its line.
    QVERIFY(write(QStringLiteral("latin1.ini"), "[unit]\ntype = 41\n; caf\xe9\n"));
    QVERIFY(!Provision_recipe::load(path("latin1.ini"), &error));
    QCOMPARE(error, QStringLiteral("%1:3: not UTF-8 text").arg(path("latin1.ini")));
    QVERIFY(write(QStringLiteral("zero.ini"), QByteArray("[unit]\n\ntype = 4\0\n", 18)));
    QVERIFY(!Provision_recipe::load(path("zero.ini"), &error));
    QCOMPARE(error, QStringLiteral("%1:3: a zero byte: not text").arg(path("zero.ini")));
}

// Comments and blank lines do not count toward the size a recipe may hold; its other lines do,
// and the limit is named.
void tst_provision_recipe::size_limit()
{
    const QByteArray comments = QByteArray("; a long note\n").repeated(100000); // 1.4 MB
    QVERIFY(load("[unit]\ntype = 41\n" + comments, nullptr));
    QByteArray checks = "[unit]\ntype = 41\n[checks]\n";
    while (checks.size() <= Provision_recipe::max_content_size + 10000)
        checks += "1252 = 11.5..14.5 " + QByteArray(200, 'x') + "\n";
    QStringList errors;
    QVERIFY(!load(checks, &errors));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("R: its lines hold ")),
             qPrintable(errors.first()));
    QVERIFY2(errors.first().endsWith(QStringLiteral(
                 " bytes besides comments and blank lines, more than the 1048576 bytes (1 MiB) "
                 "a recipe may hold")),
             qPrintable(errors.first()));
}

// A CAN update needs the CAN-LOG account of the program settings, or every unit would be
// written to before the step fails.
void tst_provision_recipe::can_update_needs_the_account()
{
    const Program_settings saved = Program_settings::instance();
    Program_settings settings = saved;
    settings.canlog_login.clear();
    Program_settings::set_instance(settings);
    QStringList errors;
    const std::optional<Provision_recipe> r =
        load("[unit]\ntype = 41\n[can]\nupdate = latest\n", &errors);
    Program_settings::set_instance(saved);
    QVERIFY(!r);
    QCOMPARE(errors, QStringList{QStringLiteral("R:4: [can] update: the CAN-LOG account of the "
                                                "program settings is not set (canlog/login in %1)")
                                     .arg(Program_settings::default_path())});
}

QTEST_GUILESS_MAIN(tst_provision_recipe)
#include "tst_provision_recipe.moc"
