// configurator-cli provision-report: the CSV it writes from a store of records (header, one row
// per unit, quoting, failed runs, --since), and what it refuses.

#include "cli_runner.h"
#include "provision_store.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{

constexpr int bound_ms = 30000;

const char header[] = "imei,unit_type,station,target,started,finished,firmware_before,"
                      "firmware_after,settings_sha256,verified,kept,can_version,checks,label,"
                      "outcome,failed_step,reason,attempts\r\n";

QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

Provision_record done_unit()
{
    Provision_record r;
    r.imei = QStringLiteral("860000000000017");
    r.unit_type = 41;
    r.station = QStringLiteral("line-1");
    r.target = QStringLiteral("serial:/dev/serial/by-path/usb-0:2:1.0");
    r.started = at("2026-12-01T08:00:00.250Z");
    r.finished = at("2026-12-01T08:03:10.000Z");
    r.firmware_before = QStringLiteral("ZV41-3.9.1");
    r.firmware_after = QStringLiteral("ZV41-4.0.0 build 2026-12-01");
    r.settings_sha256 = QString(64, QLatin1Char('c'));
    r.verified = QStringLiteral("yes");
    r.kept = QStringList{QStringLiteral("3005/0"), QStringLiteral("3007/1")};
    r.can_version = QStringLiteral("X05-2-1");
    r.checks = {{1252, QStringLiteral("11.5..14.5"), QStringLiteral("12.6"), true}};
    r.label = QStringLiteral("labels/860000000000017.png");
    r.ok = true;
    return r;
}

Provision_record failed_unit(const char *started)
{
    Provision_record r;
    r.imei = QStringLiteral("860000000000025");
    r.unit_type = 41;
    r.station = QStringLiteral("line-2");
    r.target = QStringLiteral("relay:127.0.0.1:25501/1004");
    r.started = at(started);
    r.finished = r.started.addSecs(30);
    r.firmware_before = QStringLiteral("ZV41-4.0.0, \"beta\"");
    r.checks = {{1252, QStringLiteral("11.5..14.5"), QStringLiteral("9.8"), false}};
    r.failed_step = QStringLiteral("checks");
    r.reason = QStringLiteral("напряжение вне границ\nпараметр 1252");
    return r;
}

} // namespace

class tst_cli_provision_report : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writes_one_row_per_unit_data();
    void writes_one_row_per_unit();
    void refuses_data();
    void refuses();
    void unit_texts_never_run_as_formulas_data();
    void unit_texts_never_run_as_formulas();

private:
    Cli_runner::Text_result run(const QStringList &args) const;

    QTemporaryDir dir;
    QString store_path;
    QString csv_path;
};

void tst_cli_provision_report::initTestCase()
{
    QVERIFY(dir.isValid());
    store_path = dir.filePath(QStringLiteral("records.sqlite"));
    csv_path = dir.filePath(QStringLiteral("report.csv"));
    QString error;
    auto store = Provision_store::open(store_path, &error);
    QVERIFY2(store, qPrintable(error));
    // The failed unit's earlier run was a success; only its latest run is reported.
    QVERIFY(store->save(QStringLiteral("a"), done_unit(), &error));
    Provision_record earlier = failed_unit("2026-11-30T10:00:00.000Z");
    earlier.ok = true;
    earlier.failed_step.clear();
    earlier.reason.clear();
    QVERIFY(store->save(QStringLiteral("b"), earlier, &error));
    QVERIFY(store->save(QStringLiteral("b"), failed_unit("2026-12-02T07:30:00.000Z"), &error));
}

Cli_runner::Text_result tst_cli_provision_report::run(const QStringList &args) const
{
    Cli_runner runner(bound_ms);
    runner.set_variable(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return runner.run_text(QStringList{QStringLiteral("provision-report")} + args,
                           Cli_runner::Err_encoding::utf8);
}

void tst_cli_provision_report::writes_one_row_per_unit_data()
{
    QTest::addColumn<QStringList>("since");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("summary");
    const QByteArray done =
        "860000000000017,41,line-1,serial:/dev/serial/by-path/usb-0:2:1.0,2026-12-01T08:00:00Z,"
        "2026-12-01T08:03:10Z,ZV41-3.9.1,ZV41-4.0.0 build 2026-12-01," +
        QByteArray(64, 'c') +
        ",yes,3005/0 3007/1,X05-2-1,1252=12.6 (11.5..14.5) ok,labels/860000000000017.png,ok,,,"
        "1\r\n";
    const QByteArray failed = "860000000000025,41,line-2,relay:127.0.0.1:25501/1004,"
                              "2026-12-02T07:30:00Z,2026-12-02T07:30:30Z,"
                              "\"ZV41-4.0.0, \"\"beta\"\"\",,,,,,1252=9.8 (11.5..14.5) failed,,"
                              "failed,checks,\"" +
                              QStringLiteral("напряжение вне границ\nпараметр 1252").toUtf8() +
                              "\",2\r\n";
    QTest::newRow("all") << QStringList() << done + failed
                         << QStringLiteral("2 units (1 ok, 1 failed; 3 runs in all)");
    QTest::newRow("since a day") << QStringList{QStringLiteral("--since"),
                                                QStringLiteral("2026-12-02")}
                                 << failed
                                 << QStringLiteral("1 units (0 ok, 1 failed; 2 runs in all)");
    QTest::newRow("since a moment in another zone")
        << QStringList{QStringLiteral("--since=2026-12-01T11:01+03:00")} << failed
        << QStringLiteral("1 units (0 ok, 1 failed; 2 runs in all)");
    QTest::newRow("none since") << QStringList{QStringLiteral("--since"),
                                               QStringLiteral("2027-01-01")}
                                << QByteArray()
                                << QStringLiteral("0 units (0 ok, 0 failed; 0 runs in all)");
}

void tst_cli_provision_report::writes_one_row_per_unit()
{
    QFETCH(QStringList, since);
    QFETCH(QByteArray, rows);
    QFETCH(QString, summary);
    const auto result =
        run(QStringList{QStringLiteral("--store"), store_path, QStringLiteral("--csv"), csv_path} +
            since);
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(
        result.out,
        QStringLiteral("%1 from SQLite %2 written to %3\n").arg(summary, store_path, csv_path));
    QFile csv(csv_path);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), QByteArray(header) + rows);
}

void tst_cli_provision_report::refuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("last_line");
    const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = dir.filePath(QStringLiteral("missing.sqlite"));
    QTest::newRow("a FIFO as the file")
        << QStringList{QStringLiteral("--store"), store_path, QStringLiteral("--csv"), fifo} << 1
        << QStringLiteral("configurator-cli provision-report: %1 is not a regular file; it is "
                          "left as it is")
               .arg(fifo);
    QTest::newRow("a folder as the store")
        << QStringList{QStringLiteral("--store"), dir.path(), QStringLiteral("--csv"), csv_path}
        << 1
        << QStringLiteral("configurator-cli provision-report: the record store SQLite %1: %1 is "
                          "not a regular file (a folder, device or FIFO); it is left as it is")
               .arg(dir.path());
    QTest::newRow("no store there")
        << QStringList{QStringLiteral("--store"), missing, QStringLiteral("--csv"), csv_path} << 1
        << QStringLiteral("configurator-cli provision-report: no record store at %1").arg(missing);
    QTest::newRow("a store with a password that is not reached")
        << QStringList{QStringLiteral("--store"),
                       QStringLiteral("postgresql://u:hidden-pw@127.0.0.1:1/db?connect_timeout=2"),
                       QStringLiteral("--csv"), csv_path}
        << 1 << QString();
    QTest::newRow("no --csv") << QStringList{QStringLiteral("--store"), store_path} << 2
                              << QStringLiteral("Usage: configurator-cli provision-report "
                                                "[--store STORE] [--since DATE] --csv FILE");
    QTest::newRow("a wrong date") << QStringList{QStringLiteral("--since"),
                                                 QStringLiteral("1.12.2026"),
                                                 QStringLiteral("--csv"), csv_path}
                                  << 2
                                  << QStringLiteral(
                                         "Usage: configurator-cli provision-report [--store STORE] "
                                         "[--since DATE] --csv FILE");
}

void tst_cli_provision_report::refuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit_code);
    QFETCH(QString, last_line);
    const auto result = run(args);
    QCOMPARE(result.exit_code, exit_code);
    const QString all_err = result.err_lines.join(QLatin1Char('\n'));
    QVERIFY2(!all_err.contains(QStringLiteral("hidden-pw")), qPrintable(all_err));
    if (exit_code == 2)
        QVERIFY2(result.err_lines.contains(last_line), qPrintable(all_err));
    else if (!last_line.isEmpty())
        QCOMPARE(result.last_err(), last_line);
    else
        QVERIFY2(result.last_err().startsWith(QStringLiteral(
                     "configurator-cli provision-report: the record store PostgreSQL "
                     "u@127.0.0.1:1/db: ")),
                 qPrintable(all_err));
    QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("missing.sqlite"))).exists());
}

// An IMEI or firmware version a unit reports is data: a spreadsheet opening the report must
// not run it. Cells that would start a formula get a leading ', numbers stay numbers.
void tst_cli_provision_report::unit_texts_never_run_as_formulas_data()
{
    QTest::addColumn<QString>("imei");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QByteArray>("cells"); // the row's first cells, up to firmware_after
    const QByteArray rest = ",41,line-1,serial:/dev/x,2026-12-01T08:00:00Z,2026-12-01T08:01:00Z,";
    QTest::newRow("=cmd") << "=cmd|'/C calc'!A"
                          << "=HYPERLINK(\"http://x\",\"y\")"
                          << "'=cmd|'/C calc'!A" + rest +
                                 "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",";
    QTest::newRow("+, -, @") << "+1+1"
                             << "@SUM(A1)"
                             << "'+1+1" + rest + "'@SUM(A1),";
    QTest::newRow("tab and carriage return") << "\t86"
                                             << "\rZV41"
                                             << "'\t86" + rest + "\"'\rZV41\",";
    QTest::newRow("numbers stay as they are") << "-12.5"
                                              << "+7"
                                              << "-12.5" + rest + "+7,";
    QTest::newRow("a minus inside") << "86-0"
                                    << "ZV41-4.0"
                                    << "86-0" + rest + "ZV41-4.0,";
}

void tst_cli_provision_report::unit_texts_never_run_as_formulas()
{
    QFETCH(QString, imei);
    QFETCH(QString, firmware);
    QFETCH(QByteArray, cells);
    const QString store_file =
        dir.filePath(QStringLiteral("hostile-%1.sqlite").arg(QTest::currentDataTag()));
    {
        QString error;
        auto store = Provision_store::open(store_file, &error);
        QVERIFY2(store, qPrintable(error));
        Provision_record r;
        r.imei = imei;
        r.unit_type = 41;
        r.station = QStringLiteral("line-1");
        r.target = QStringLiteral("serial:/dev/x");
        r.started = at("2026-12-01T08:00:00.000Z");
        r.finished = at("2026-12-01T08:01:00.000Z");
        r.firmware_before = firmware;
        r.ok = true;
        QVERIFY(store->save(QStringLiteral("u"), r, &error));
    }
    const auto result =
        run({QStringLiteral("--store"), store_file, QStringLiteral("--csv"), csv_path});
    QCOMPARE(result.exit_code, 0);
    QFile csv(csv_path);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray row = csv.readAll().mid(int(qstrlen(header)));
    QVERIFY2(row.startsWith(cells), row.constData());
}

QTEST_GUILESS_MAIN(tst_cli_provision_report)
#include "tst_cli_provision_report.moc"
