// A provisioning run's parallelism: N type 41 units behind one relay stand-in that answers
// every request 100 ms late (a unit on a mobile network), the whole recipe but firmware
// (settings over the unit's own with one kept, a live value checked, a label PNG), all N at
// once. Prints the wall time of each run and the time per unit for 1, 4, 16 and 64 units, and
// 16 units against one. Never fails on a time.
#include "provision_run.h"
#include "provision_store.h"
#include "simulator_process.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>

namespace
{

constexpr int reply_delay_ms = 100;

// Records counted, nothing kept: the store is not what is measured.
class Counting_store : public Provision_store
{
public:
    QString description() const override { return QStringLiteral("none"); }
    Claim take_claim(const QString &, const QString &station, const QDateTime &now,
                     int term_s) override
    {
        Claim claimed;
        claimed.result = Claim::Result::ours;
        claimed.lease = Lease::renewed_at(station, now, term_s);
        return claimed;
    }
    bool renew(const QString &, const QDateTime &, int, QString *) override { return true; }
    void release(const QString &, const QString &) override {}
    std::optional<Lease> lease_of(const QString &, QString *) override { return std::nullopt; }
    bool is_done(const QString &, QString *) override { return false; }
    bool rekey(const QString &, const QString &, const QString &, const QDateTime &,
               QString *) override
    {
        return true;
    }
    bool reachable(QString *) override { return true; }
    bool save(const QString &, const Provision_record &record, QString *) override
    {
        ok += record.ok ? 1 : 0;
        if (!record.ok)
            std::fprintf(stderr, "%s: %s: %s\n", qPrintable(record.target),
                         qPrintable(record.failed_step), qPrintable(record.reason));
        return true;
    }
    QList<Provision_record> latest_records(const QDateTime &, QString *) override { return {}; }
    int ok = 0;
};

// The wall time of one run over `units` units, all at once; -1 when some unit failed.
qint64 run_units(int units, const QString &label_folder)
{
    QStringList hosted;
    for (int i = 0; i < units; ++i)
        hosted << QStringLiteral("%1:Unit %1:41").arg(2001 + i);
    Simulator_process relay(20000);
    if (!relay.start_relay(hosted) ||
        !relay.send(QStringLiteral("fault delay %1 always").arg(reply_delay_ms))) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(relay.error_string()));
        return -1;
    }
    Provision_recipe recipe;
    recipe.unit_type = 41;
    recipe.template_stream =
        QByteArray::fromHex(relay.query(QStringLiteral("@2001 settings")).toLatin1());
    recipe.keep.append({3002, std::nullopt});
    Provision_recipe::Check voltage;
    voltage.id = 1252;
    voltage.range = true;
    voltage.min = 11.5;
    voltage.max = 14.5;
    recipe.checks << voltage;
    recipe.label_model = 8;
    recipe.label_folder = label_folder;
    recipe.parallel = units;
    recipe.deadline_s = 3600;

    Counting_store store;
    Provision_run::Options options;
    options.unit.station = QStringLiteral("bench");
    TServerAddress server;
    server.address = QStringLiteral("127.0.0.1");
    server.port = relay.relay_port();
    Provision_run run(recipe, store, options);
    run.set_relay_targets(server, {});
    QEventLoop loop;
    QObject::connect(&run, &Provision_run::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, &run, &Provision_run::start);
    loop.exec();
    const qint64 wall = clock.elapsed();
    return store.ok == units ? wall : -1;
}

} // namespace

// The link's and the labels' diagnostics would drown the figures.
void quiet_debug_lines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quiet_debug_lines);
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the labels are drawn without a display
    QGuiApplication app(argc, argv);
    QTemporaryDir labels;
    std::map<int, qint64> wall;
    for (const int units : {1, 4, 16, 64}) {
        wall[units] = run_units(units, labels.path());
        if (wall[units] < 0) {
            std::printf("%2d units: some unit failed\n", units);
            continue;
        }
        std::printf("%2d units at once, %d ms a reply: wall %7.1f s, %6.2f s per unit\n", units,
                    reply_delay_ms, double(wall[units]) / 1000.0,
                    double(wall[units]) / 1000.0 / units);
        std::fflush(stdout);
    }
    if (wall[1] > 0 && wall[16] > 0)
        std::printf("16 units against one: %.2f x (goal at most 1.3 x)\n",
                    double(wall[16]) / double(wall[1]));
    return 0;
}
