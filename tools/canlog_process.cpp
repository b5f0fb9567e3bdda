/*
 * Starts the simulator through a Control_channel and reads the listening port from its ready line.
 */
#include "canlog_process.h"

Canlog_process::Canlog_process(int wait_ms) : channel(QStringLiteral("canlog-simulator"), wait_ms)
{
}

bool Canlog_process::start(const QStringList &arguments)
{
    stop();
    QString ready;
    if (!channel.start(QStringLiteral(CANLOG_SIMULATOR_PATH), arguments, &ready))
        return false;
    if (!ready.startsWith(QLatin1String("canlog "))) {
        channel.set_error(QStringLiteral("unexpected first line: ") + ready);
        return false;
    }
    listen_port = quint16(ready.mid(ready.lastIndexOf(QLatin1Char(':')) + 1).toUInt());
    return listen_port != 0;
}

void Canlog_process::stop()
{
    channel.stop();
    listen_port = 0;
}
