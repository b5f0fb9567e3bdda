#include "station_counters.h"

#include <QTest>

// The counter row of the production view: a day's units, rejects, time per unit and pace, each
// unit counted once by its latest run.
class Tst_station_counters : public QObject
{
    Q_OBJECT
private slots:
    void counts_units_of_one_day_data();
    void counts_units_of_one_day();
};

namespace
{

struct Run {
    QString imei; // empty: not identified, known by its slot
    int start_s;  // after 8:00
    int seconds;
    bool ok;
};

Provision_record record(const QDateTime &morning, const Run &run)
{
    Provision_record result;
    result.imei = run.imei;
    result.target = QStringLiteral("slot-1");
    result.started = morning.addSecs(run.start_s);
    result.finished = result.started.addSecs(run.seconds);
    result.ok = run.ok;
    return result;
}

} // namespace

Q_DECLARE_METATYPE(Run)

void Tst_station_counters::counts_units_of_one_day_data()
{
    QTest::addColumn<QVector<Run>>("runs");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("failed");
    QTest::addColumn<qint64>("average_ms");
    QTest::addColumn<double>("per_hour");
    const QString a = QStringLiteral("861234567890123");
    const QString b = QStringLiteral("861234567890131");
    const QString c = QStringLiteral("861234567890149");
    QTest::newRow("nothing yet") << QVector<Run>{} << 0 << 0 << qint64(0) << 0.0;
    QTest::newRow("failures only: no pace")
        << QVector<Run>{{a, 0, 1, false}, {b, 1, 1, false}} << 0 << 2 << qint64(0) << 0.0;
    QTest::newRow("one unit retried twice is one reject")
        << QVector<Run>{{a, 0, 10, false}, {a, 10, 10, false}, {a, 20, 10, false}} << 0 << 1
        << qint64(0) << 0.0;
    QTest::newRow("failed, then passed on a retry: done")
        << QVector<Run>{{a, 0, 30, false}, {a, 30, 60, true}} << 1 << 0 << qint64(60000) << 0.0;
    // Two done from 8:00:00 to 8:03:30: the reject in between takes time but makes no pace.
    QTest::newRow("pace counts units done")
        << QVector<Run>{{a, 0, 60, true}, {b, 60, 30, false}, {c, 90, 120, true}} << 2 << 1
        << qint64(90000) << 2 * 3600.0 / 210.0;
    QTest::newRow("not identified: known by its slot")
        << QVector<Run>{{QString(), 0, 5, false}, {QString(), 5, 5, false}} << 0 << 1 << qint64(0)
        << 0.0;
}

void Tst_station_counters::counts_units_of_one_day()
{
    QFETCH(QVector<Run>, runs);
    QFETCH(int, done);
    QFETCH(int, failed);
    QFETCH(qint64, average_ms);
    QFETCH(double, per_hour);
    const QDateTime morning(QDate(2026, 12, 16), QTime(8, 0));
    Station_counters counters(morning.date());
    // In any order, as records come back from a store; yesterday's is not counted.
    for (auto it = runs.crbegin(); it != runs.crend(); ++it)
        counters.add(record(morning, *it));
    counters.add(record(morning.addDays(-1), {QStringLiteral("861234567890156"), 0, 60, true}));
    QCOMPARE(counters.done(), done);
    QCOMPARE(counters.failed(), failed);
    QCOMPARE(counters.average_ms(), average_ms);
    QCOMPARE(counters.units_per_hour(), per_hour);

    counters.start_day(morning.date().addDays(1));
    QCOMPARE(counters.done() + counters.failed(), 0);
}

QTEST_GUILESS_MAIN(Tst_station_counters)
#include "tst_station_counters.moc"
