// configurator-cli support-bundle against the unit stand-ins: what the zip holds, and that no
// secret of the unit, its settings history or the program settings is in it in any form.
#include "bundle_secrets.h"
#include "cli_runner.h"
#include "program_settings.h"
#include "simulator_process.h"
#include "test_file.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{

// In milliseconds, and given to the runner that run makes for each call.
constexpr int cli_timeout_ms = 60000;



} // namespace

class tst_cli_support_bundle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bundle_masks_every_secret_data();
    void bundle_masks_every_secret();
    void unit_not_reached_leaves_the_program_side();
    void unit_texts_are_escaped();

private:
    // Points the program at the settings file of this test through its environment, so the
    // settings of whoever runs the test play no part. ini_path is empty until initTestCase has set
    // it.
    Cli_runner::Text_result run(const QStringList &args) const
    {
        Cli_runner runner(cli_timeout_ms);
        runner.set_variable(QStringLiteral("CONFIGURATOR_SETTINGS"), ini_path);
        return runner.run_text(args, Cli_runner::Err_encoding::utf8);
    }
    // Goes before the command, which the callers append. The port is known only once the relay has
    // been started.
    QStringList relay_unit() const
    {
        return {QStringLiteral("--relay"), QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()),
                QStringLiteral("--unit"), QStringLiteral("7")};
    }

    QTemporaryDir dir;
    QString ini_path;
    Simulator_process relay;
    Simulator_process usb;
};

// The steps build on each other: the program settings are written first, the signing key is read
// from them, and the history entries need both that key and a running unit that has its secrets.
void tst_cli_support_bundle::initTestCase()
{
    QVERIFY(dir.isValid());
    ini_path = dir.filePath(QStringLiteral("configurator.ini"));
    // The data folder named here is the same one the history entries are put into below; the two
    // must stay equal.
    QVERIFY(test_file::write(ini_path, bundle_secrets::program_settings(dir.filePath("data"))));
    const std::optional<Signing_key> key = Program_settings::load(ini_path).signing_key;
    // The key is dereferenced in the loop below, which is undefined for an empty optional, so the
    // test stops here without one.
    QVERIFY(key);

    QVERIFY2(relay.start_relay({QStringLiteral("7:Truck:41")}), qPrintable(relay.error_string()));
    // Type 41 like the relay unit, so one set of expectations serves both connections.
    QVERIFY2(usb.start_pty(41), qPrintable(usb.error_string()));
    QString error;
    for (Simulator_process *sim : {&relay, &usb}) {
        QVERIFY2(bundle_secrets::give_unit_secrets(*sim, QString(), error),
                 qPrintable(error + sim->error_string()));
        QVERIFY(bundle_secrets::keep_history_entry(*sim, QString(), dir.filePath("data"), *key));
    }
}

void tst_cli_support_bundle::bundle_masks_every_secret_data()
{
    QTest::addColumn<QString>("via");
    QTest::addColumn<bool>("with_log");
    QTest::newRow("relay unit, LOG read") << "relay" << true;
    QTest::newRow("relay unit, no LOG read") << "relay" << false;
    QTest::newRow("USB unit, LOG read") << "usb" << true;
}

// Makes one bundle for each row and checks it twice over: first that no secret is found in any
// part, then that the parts are there and still useful. The second half matters, since an empty
// bundle would pass the first.
void tst_cli_support_bundle::bundle_masks_every_secret()
{
    QFETCH(QString, via);
    QFETCH(bool, with_log);
    // The flag prints as 1 or 0, so the rows write relay-1.zip, relay-0.zip and usb-1.zip and none
    // overwrites another.
    const QString out = dir.filePath(QStringLiteral("%1-%2.zip").arg(via).arg(with_log));
    QStringList args = via == QLatin1String("relay")
                           ? relay_unit()
                           : QStringList{QStringLiteral("--serial"), usb.pty_path()};
    args << QStringLiteral("support-bundle") << out;
    if (with_log)
        args << QStringLiteral("--log");
    const Cli_runner::Text_result result = run(args);
    QVERIFY2(result.exit_code == 0, qPrintable(result.err_lines.join('\n')));

    const QMap<QString, QByteArray> files = bundle_secrets::unpack(test_file::read(out));
    // Searches all unpacked parts at once, including any that the list below does not expect.
    QVERIFY2(bundle_secrets::leaks(files).isEmpty(),
             qPrintable(bundle_secrets::leaks(files).join('\n')));

    // Every part is there, the LOG only when read, and the manifest names each file.
    QStringList expected{"summary.txt", "settings.txt", "settings-history-diff.txt",
                         "live/system.txt", "live/navigation.txt", "live/inputs-outputs.txt",
                         "live/network.txt", "live/can-numeric.txt", "status-history.txt",
                         "configurator.ini", "manifest.txt"};
    if (with_log)
        expected << "log.txt";
    for (const QString &name : expected)
        QVERIFY2(files.contains(name), qPrintable(name + " missing: " + files.keys().join(' ')));
    // The loop above finds only missing files; this also catches a log.txt that nobody asked for.
    QCOMPARE(files.contains("log.txt"), with_log);
    const QString manifest = QString::fromUtf8(files.value("manifest.txt"));
    // Goes over what is really in the zip, so an unexpected file must be in the manifest too, and
    // so must the manifest itself. The newline before the name and the tab after it make sure that
    // the whole name is matched and not a part of a longer one.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY2(manifest.contains(QLatin1Char('\n') + it.key() + QLatin1Char('\t')),
                 qPrintable(it.key()));
    QVERIFY(manifest.contains(QStringLiteral("Безопасность: Пин-код доступа к устройству (3251/0)\thidden whole")));
    QVERIFY(manifest.contains(QStringLiteral("Безопасность: Номер телефона 1 (3253/0)\tall but the last 2 characters hidden")));
    QVERIFY(manifest.contains(QStringLiteral("provision/store\thidden whole")));
    // The note must be there exactly when the LOG was not read.
    QCOMPARE(manifest.contains(QStringLiteral("the unit's LOG: not asked for (--log reads it)")), !with_log);

    // Masked, and still telling: the shape of a phone number and a key, a PIN changed since
    // the history entry, the CAN processor and the live values as read.
    const QString settings = QString::fromUtf8(files.value("settings.txt"));
    QVERIFY(settings.contains(QStringLiteral("\n3251/0 = \"***\"  #")));
    // The last two characters stay readable, which is enough to tell one number from another
    // without giving it away.
    QVERIFY(settings.contains(QStringLiteral("\n3253/0 = \"**********48\"  #")));
    QVERIFY(settings.contains(QStringLiteral("\n3254/0 = **************09  #")));
    QVERIFY(settings.contains(QStringLiteral("\n3002/0+46 = \"***\"  #")));
    // Both sides are masked and look alike. That the line is there at all is what tells support
    // that the PIN has changed.
    QVERIFY(files.value("settings-history-diff.txt").contains("3251/0\tБезопасность\tПин-код доступа к устройству\t\"***\"\t\"***\"\n"));
    const QString summary = QString::fromUtf8(files.value("summary.txt"));
    QVERIFY2(summary.contains(QStringLiteral("\nUnit type: 41\n")), qPrintable(summary));
    // The two spaces after the heading ask for at least one indented line below it.
    QVERIFY(summary.contains(QStringLiteral("\nCAN processor:\n  ")));
    QVERIFY(files.value("live/system.txt").contains("\n1\tТип устройства\t41\n"));
    // Inside free text only the secrets are replaced; the words around them stay.
    if (with_log)
        QVERIFY(files.value("log.txt").contains("APN *** password *** PIN *** server PIN ***"));
}

// Nothing of the unit, and exit status 1; the program's side is still kept for support.
void tst_cli_support_bundle::unit_not_reached_leaves_the_program_side()
{
    const QString out = dir.filePath(QStringLiteral("not-reached.zip"));
    const Cli_runner::Text_result result =
        run({QStringLiteral("--relay"), QStringLiteral("127.0.0.1:%1").arg(relay.relay_port()),
             QStringLiteral("--unit"), QStringLiteral("99"), QStringLiteral("support-bundle"), out});
    // The status is 1 although a zip was written, so a caller must not take it to mean that there
    // is no file.
    QCOMPARE(result.exit_code, 1);
    QVERIFY2(result.last_err().startsWith(QStringLiteral("configurator-cli support-bundle: ") + out +
                                          QStringLiteral(" written without what could not be read: "
                                                         "the unit was not reached")),
             qPrintable(result.last_err()));
    const QMap<QString, QByteArray> files = bundle_secrets::unpack(test_file::read(out));
    // QMap gives its keys in sorted order, so this list must be sorted as well. The comparison is
    // exact: a settings or live part would fail it.
    QCOMPARE(files.keys(), QStringList({"configurator.ini", "manifest.txt", "status-history.txt",
                                        "summary.txt"}));
    QVERIFY(files.value("summary.txt").contains("\nUnit: none connected\n"));
    QVERIFY(bundle_secrets::leaks(files).isEmpty());
}

// A unit's texts cannot move lines or colour a terminal in the summary.
void tst_cli_support_bundle::unit_texts_are_escaped()
{
    // Holds a terminal colour sequence and a line break followed by a false unit type, which
    // unescaped would stand in the summary as a line of its own.
    QByteArray firmware("v4.17\x1b[31m\nUnit type: 99");
    firmware.resize(50);
    // Sent as hex, since the text itself has a line break in it.
    QVERIFY(relay.send(QStringLiteral("set 2 0 ") + QString::fromLatin1(firmware.toHex())));
    const QString out = dir.filePath(QStringLiteral("escaped.zip"));
    const Cli_runner::Text_result result = run(relay_unit() << QStringLiteral("support-bundle") << out);
    QCOMPARE(result.exit_code, 0);
    const QByteArray summary = bundle_secrets::unpack(test_file::read(out)).value("summary.txt");
    // The escape byte and the line break come out as visible \x1b and \x0a, and the false unit
    // type stays on the firmware line.
    QVERIFY2(summary.contains("\nFirmware: v4.17\\x1b[31m\\x0aUnit type: 99\n"), summary.constData());
    QVERIFY(!summary.contains('\x1b'));
}

QTEST_GUILESS_MAIN(tst_cli_support_bundle)
#include "tst_cli_support_bundle.moc"
