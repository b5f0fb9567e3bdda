#include "canlog_process.h"

#include <QDeadlineTimer>

Canlog_process::Canlog_process(int wait_limit_ms) : wait_ms(wait_limit_ms)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

Canlog_process::~Canlog_process()
{
    stop();
}

bool Canlog_process::start(const QStringList &arguments)
{
    stop();
    process.start(QStringLiteral(CANLOG_SIMULATOR_PATH), arguments);
    if (!process.waitForStarted(wait_ms)) {
        last_error = process.errorString();
        return false;
    }
    QString ready;
    if (!read_line(&ready))
        return false;
    if (!ready.startsWith(QLatin1String("canlog "))) {
        last_error = QStringLiteral("unexpected first line: ") + ready;
        return false;
    }
    listen_port = quint16(ready.mid(ready.lastIndexOf(QLatin1Char(':')) + 1).toUInt());
    return listen_port != 0;
}

void Canlog_process::stop()
{
    if (process.state() != QProcess::NotRunning) {
        process.closeWriteChannel(); // the end of its input ends it
        if (!process.waitForFinished(wait_ms)) {
            process.kill();
            process.waitForFinished(wait_ms);
        }
    }
    buffer.clear();
    listen_port = 0;
}

bool Canlog_process::send(const QString &line, QString *value)
{
    if (process.state() != QProcess::Running) {
        last_error = QStringLiteral("canlog-simulator is not running");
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

QString Canlog_process::query(const QString &line)
{
    QString value;
    return send(line, &value) ? value : QString();
}

bool Canlog_process::read_line(QString *line)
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
                QStringLiteral("canlog-simulator ended (exit code %1)").arg(process.exitCode());
            return false;
        }
        if (deadline.hasExpired()) {
            last_error = QStringLiteral("no answer from canlog-simulator");
            return false;
        }
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}
