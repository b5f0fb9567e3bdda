// Exchanges a unit's job costs, counted at the unit stand-in: a settings patch (the APN of the
// first SIM card) laid over a type 41 unit's own settings, written and verified, once through a
// recipe (one unit's provisioning run) and once through a campaign (a fleet worker taking the
// job from a store). Against the least those steps need: the PIN and the unit type to connect,
// the firmware version and the IMEI to identify it, one settings read, the upload, one read to
// verify. A second campaign on the same unit, which holds the change already, shows a step safe
// to repeat: nothing is written. Never fails on a figure.
#include "apn_patch.h"
#include "bench_output.h"
#include "fleet_store.h"
#include "fleet_worker.h"
#include "simulator_process.h"
#include "unit_provisioning.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace
{

constexpr int download_chunk = 488;
constexpr int upload_chunk = 485;
constexpr int signed_file_overhead = 8 + 16; // the signature and the SETTINGS header
constexpr int imei_group_reads = 19;         // what identifying a unit read before

int downloads(int bytes)
{
    return 1 + (bytes + download_chunk - 1) / download_chunk; // the size probe, then the blocks
}

int uploads(int bytes)
{
    return (bytes + upload_chunk - 1) / upload_chunk;
}

int requests(Simulator_process &relay, const QString &unit)
{
    return relay.query(QStringLiteral("@%1 count request").arg(unit)).toInt();
}

TServerAddress server_of(const Simulator_process &relay)
{
    TServerAddress server;
    server.address = QStringLiteral("127.0.0.1");
    server.port = relay.relay_port();
    return server;
}

bool run_recipe(Simulator_process &relay, const QString &unit)
{
    Unit_provisioning::Options options;
    options.station = QStringLiteral("bench");
    Unit_provisioning run(apn_patch_recipe(), Unit_session::Target::relay_unit(server_of(relay), unit),
                          options);
    QSignalSpy finished(&run, &Unit_provisioning::finished);
    run.start();
    return finished.wait(120000) &&
           finished.first().first().value<Provision_record>().ok;
}

// One campaign for `unit` in `store`, run to its end by a worker in this process.
bool run_campaign(Fleet_store &store, Simulator_process &relay, const QString &name,
                  const QString &unit)
{
    Fleet_campaign campaign;
    campaign.name = name;
    campaign.recipe = apn_patch_recipe();
    campaign.targets = QStringList{unit};
    campaign.waves = {Fleet_campaign::Wave{true, 100, QStringLiteral("100%")}};
    QString error;
    if (store.add(campaign, &error) != Fleet_store::Add_result::added) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    Fleet_worker::Options options;
    options.name = QStringLiteral("bench");
    options.relay = server_of(relay);
    options.poll_ms = 200;
    options.until_idle = true;
    Fleet_worker worker(store, options);
    QEventLoop loop;
    QObject::connect(&worker, &Fleet_worker::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, &worker, &Fleet_worker::start);
    loop.exec();
    const auto summary = store.summaries(name, &error);
    return summary && summary->size() == 1 &&
           summary->first().count(Fleet_job_state::done) +
                   summary->first().count(Fleet_job_state::skipped) ==
               1;
}

void print_row(const char *what, int measured, int least)
{
    std::printf("%-44s %5d exchanges, least %5d: %.3f x\n", what, measured, least,
                double(measured) / double(least));
}

} // namespace

Q_DECLARE_METATYPE(Provision_record)

int main(int argc, char *argv[])
{
    print_figures_only_unless_verbose();
    QCoreApplication app(argc, argv);
    qRegisterMetaType<Provision_record>();
    Simulator_process relay(20000);
    if (!relay.start({QStringLiteral("--relay"), QStringLiteral("--fleet"), QStringLiteral("2:41")})) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(relay.error_string()));
        return 1;
    }
    const int settings_bytes = relay.query(QStringLiteral("@2001 settings")).size() / 2;
    const int connect = 2, identify = 2;
    const int least = connect + identify + downloads(settings_bytes) +
                      uploads(settings_bytes + signed_file_overhead) + downloads(settings_bytes);
    std::printf("type 41 settings: %d bytes (%d download requests, %d upload chunks)\n",
                settings_bytes, downloads(settings_bytes),
                uploads(settings_bytes + signed_file_overhead));

    int before = requests(relay, QStringLiteral("2001"));
    if (!run_recipe(relay, QStringLiteral("2001")))
        return 1;
    const int recipe = requests(relay, QStringLiteral("2001")) - before;
    print_row("recipe (one unit's run), settings patch", recipe, least);
    std::printf("%-44s %5d exchanges (identify read %d, not %d)\n",
                "  the same with identify as it was", recipe + imei_group_reads - identify,
                identify, imei_group_reads);

    QTemporaryDir folder;
    QString error;
    const std::unique_ptr<Fleet_store> store =
        Fleet_store::open(folder.filePath(QStringLiteral("fleet.sqlite")), &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    before = requests(relay, QStringLiteral("2002"));
    if (!run_campaign(*store, relay, QStringLiteral("apn"), QStringLiteral("2002")))
        return 1;
    const int campaign = requests(relay, QStringLiteral("2002")) - before;
    print_row("campaign (a worker's job), settings patch", campaign, least);

    before = requests(relay, QStringLiteral("2002"));
    if (!run_campaign(*store, relay, QStringLiteral("apn again"), QStringLiteral("2002")))
        return 1;
    const int again = requests(relay, QStringLiteral("2002")) - before;
    print_row("campaign on a unit that holds the change", again,
              connect + identify + downloads(settings_bytes));
    std::printf("settings uploads the unit took: %s\n",
                qPrintable(relay.query(QStringLiteral("@2002 count settings"))));
    return 0;
}
