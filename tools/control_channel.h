#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A stand-in program run from a test and driven through its control lines: started with its
// first ("ready") line read, one line sent and its "ok ..." / "error ..." answer awaited, ended
// by closing its input. Use it from the thread that created it; every wait ends after
// `wait_ms` at the latest.
class Control_channel
{
public:
    Control_channel(const QString &program_name, int wait_ms);
    ~Control_channel();
    Control_channel(const Control_channel &) = delete;
    Control_channel &operator=(const Control_channel &) = delete;

    // Starts `program` and reads its first line into *ready.
    bool start(const QString &program, const QStringList &arguments, QString *ready);
    void stop();

    // True on "ok"; what follows "ok" goes to *value. Otherwise error() says why.
    bool send(const QString &line, QString *value = nullptr);
    // The value a query answers with, or an empty text on error.
    QString query(const QString &line);

    QString error() const { return last_error; }
    void set_error(const QString &text) { last_error = text; }

private:
    bool read_line(QString *line);

    QString name;
    QProcess process;
    QByteArray buffer;
    QString last_error;
    int wait_ms;
};
