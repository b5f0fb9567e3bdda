/*
 * Launches the simulator over a control channel and turns its first output line into either a
 * pseudo-terminal path or a relay port, which stop clears again.
 */
#include "simulator_process.h"

Simulator_process::Simulator_process(int wait_ms)
    : channel(QStringLiteral("unit-simulator"), wait_ms)
{
}

QString Simulator_process::program()
{
    return QStringLiteral(UNIT_SIMULATOR_PATH);
}

bool Simulator_process::start(const QStringList &arguments)
{
    // Ends the previous run first, so a failed start cannot leave an old path or port behind.
    stop();
    QString ready;
    if (!channel.start(program(), arguments, &ready))
        return false;
    if (ready.startsWith(QLatin1String("pty "))) {
        slave_path = ready.mid(4);
        return true;
    }
    if (ready.startsWith(QLatin1String("relay "))) {
        // The port follows the last colon, so earlier colons in an address do no harm; text that
        // is no number gives 0, which counts as failure.
        port = quint16(ready.mid(ready.lastIndexOf(QLatin1Char(':')) + 1).toUInt());
        return port != 0;
    }
    channel.set_error(QStringLiteral("unexpected first line: ") + ready);
    return false;
}

bool Simulator_process::start_pty(int unit_type, const QStringList &more_arguments)
{
    return start(
        QStringList{QStringLiteral("--pty"), QStringLiteral("--type"), QString::number(unit_type)} +
        more_arguments);
}

bool Simulator_process::start_relay(const QStringList &units, const QStringList &more_arguments)
{
    QStringList arguments{QStringLiteral("--relay")};
    for (const QString &unit : units)
        arguments << QStringLiteral("--unit") << unit;
    return start(arguments + more_arguments);
}

void Simulator_process::stop()
{
    channel.stop();
    slave_path.clear();
    port = 0;
}
