#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// Runs the command-line program to its end, as every test of its commands does, and never
// longer than the bound the test gives: a run that hangs is killed and reported as such
// instead of holding the test until CTest's own time-out. What it wrote is handed back as
// bytes, since each test reads the program's output in the encoding it checks.
class Cli_runner
{
public:
    struct Result {
        int exit_code = -1; // -1: it crashed, or it was still running at the bound
        qint64 elapsed_ms = 0;
        QByteArray out;
        QByteArray err;
    };

    // The same run read as text: standard output whole, standard error as its lines.
    struct Text_result {
        int exit_code = -1;
        QString out;
        QStringList err_lines;
        QString last_err() const { return err_lines.isEmpty() ? QString() : err_lines.last(); }
    };
    enum class Err_encoding { utf8, local_8bit };

    explicit Cli_runner(int bound_ms);

    // Sets a variable on top of this process's environment for the runs.
    void set_variable(const QString &name, const QString &value);
    void set_working_directory(const QString &path);

    Result run(const QStringList &args) const;
    // Starts a run the test itself waits for, signals or kills (a second station, Ctrl-C).
    std::unique_ptr<QProcess> start(const QStringList &args) const;
    Text_result run_text(const QStringList &args, Err_encoding err_encoding) const;

    // The lines of `text` that are not empty.
    static QStringList lines(const QString &text);

private:
    int timeout_ms;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString working_directory;
};
