/*
 * Runs a child program and exchanges text lines with it, one answer for each line sent. Answers
 * carry no identifier and are matched by order alone, so each must be read before the next line
 * goes out. Bytes that arrive beyond a line end stay in the buffer for the next read.
 */
#include "control_channel.h"

#include <QDeadlineTimer>

#include <algorithm>

Control_channel::Control_channel(const QString &program_name, int wait_limit_ms)
    : name(program_name), wait_ms(wait_limit_ms)
{
    // Diagnostics of the stand-in go straight into the test's own output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

Control_channel::~Control_channel()
{
    stop();
}

bool Control_channel::start(const QString &program, const QStringList &arguments, QString *ready)
{
    stop();
    process.start(program, arguments);
    if (!process.waitForStarted(wait_ms)) {
        last_error = process.errorString();
        return false;
    }
    return read_line(ready);
}

void Control_channel::stop()
{
    // Escalates from closing the input to terminate() and then kill(). Each step has its own wait,
    // so a program that ignores the first two can take up to three times wait_ms.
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
    // Leftover output must not be taken for the ready line of the next program.
    buffer.clear();
}

bool Control_channel::send(const QString &line, QString *value)
{
    if (process.state() != QProcess::Running) {
        last_error = name + QStringLiteral(" is not running");
        return false;
    }
    process.write(line.toUtf8() + '\n');
    QString answer;
    if (!read_line(&answer))
        return false;
    // mid(3) below skips "ok ", so "ok 42" gives "42" and a bare "ok" gives an empty value.
    if (answer == QLatin1String("ok") || answer.startsWith(QLatin1String("ok "))) {
        if (value)
            *value = answer.mid(3);
        return true;
    }
    last_error = line + QStringLiteral(": ") + answer;
    return false;
}

QString Control_channel::query(const QString &line)
{
    QString value;
    return send(line, &value) ? value : QString();
}

bool Control_channel::read_line(QString *line)
{
    const QDeadlineTimer deadline(wait_ms);
    for (;;) {
        // The buffer is searched before the state is checked, so a last line written just before
        // the program ended is still delivered.
        buffer += process.readAllStandardOutput();
        const int end = buffer.indexOf('\n');
        if (end >= 0) {
            *line = QString::fromUtf8(buffer.left(end));
            buffer.remove(0, end + 1);
            return true;
        }
        if (process.state() != QProcess::Running) {
            last_error =
                QStringLiteral("%1 ended (exit code %2)").arg(name).arg(process.exitCode());
            return false;
        }
        if (deadline.hasExpired()) {
            last_error = QStringLiteral("no answer from ") + name;
            return false;
        }
        // The result is ignored because the loop checks output, state and deadline again. The
        // lower bound of 1 ms covers a deadline that passes after the check above.
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}
