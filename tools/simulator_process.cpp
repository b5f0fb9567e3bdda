#include "simulator_process.h"

#include <QDeadlineTimer>

Simulator_process::Simulator_process(int wait_limit_ms) : wait_ms(wait_limit_ms)
{
    // Diagnostics of the simulator go straight into the test's own output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

Simulator_process::~Simulator_process()
{
    stop();
}

QString Simulator_process::program()
{
    return QStringLiteral(UNIT_SIMULATOR_PATH);
}

bool Simulator_process::start(const QStringList &arguments)
{
    stop();
    process.start(program(), arguments);
    if (!process.waitForStarted(wait_ms)) {
        last_error = process.errorString();
        return false;
    }
    QString ready;
    if (!read_line(&ready))
        return false;
    if (ready.startsWith(QLatin1String("pty "))) {
        slave_path = ready.mid(4);
        return true;
    }
    if (ready.startsWith(QLatin1String("relay "))) {
        port = quint16(ready.mid(ready.lastIndexOf(QLatin1Char(':')) + 1).toUInt());
        return port != 0;
    }
    last_error = QStringLiteral("unexpected first line: ") + ready;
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
    if (process.state() != QProcess::NotRunning) {
        process.closeWriteChannel(); // the end of its input ends it
        if (!process.waitForFinished(wait_ms)) {
            process.terminate();
            if (!process.waitForFinished(wait_ms)) {
                process.kill();
                process.waitForFinished(wait_ms);
            }
        }
    }
    buffer.clear();
    slave_path.clear();
    port = 0;
}

bool Simulator_process::send(const QString &line, QString *value)
{
    if (process.state() != QProcess::Running) {
        last_error = QStringLiteral("unit-simulator is not running");
        return false;
    }
    process.write(line.toUtf8() + '\n');
    QString answer;
    if (!read_line(&answer))
        return false;
    if (answer == QLatin1String("ok") || answer.startsWith(QLatin1String("ok "))) {
        if (value)
            *value = answer.mid(3);
        return true;
    }
    last_error = line + QStringLiteral(": ") + answer;
    return false;
}

QString Simulator_process::query(const QString &line)
{
    QString value;
    return send(line, &value) ? value : QString();
}

bool Simulator_process::read_line(QString *line)
{
    const QDeadlineTimer deadline(wait_ms);
    for (;;) {
        buffer += process.readAllStandardOutput();
        const int end = buffer.indexOf('\n');
        if (end >= 0) {
            *line = QString::fromUtf8(buffer.left(end));
            buffer.remove(0, end + 1);
            return true;
        }
        if (process.state() != QProcess::Running) {
            last_error =
                QStringLiteral("unit-simulator ended (exit code %1)").arg(process.exitCode());
            return false;
        }
        if (deadline.hasExpired()) {
            last_error = QStringLiteral("no answer from unit-simulator");
            return false;
        }
        process.waitForReadyRead(int(deadline.remainingTime()));
    }
}
