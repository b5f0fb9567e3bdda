/*
 * Runs the program CLI_PROGRAM names as a child process, with the environment and working
 * directory set beforehand. run() blocks up to the bound and returns bytes, run_text() decodes
 * what run() gave, and start() hands over a process without waiting for it.
 */
#include "cli_runner.h"

#include <QElapsedTimer>
#include <QProcess>

Cli_runner::Cli_runner(int bound_ms) : timeout_ms(bound_ms) {}

void Cli_runner::set_variable(const QString &name, const QString &value)
{
    environment.insert(name, value);
}

void Cli_runner::set_working_directory(const QString &path)
{
    working_directory = path;
}

Cli_runner::Result Cli_runner::run(const QStringList &args) const
{
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.setWorkingDirectory(working_directory);
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(CLI_PROGRAM), args);
    Result result;
    if (!cli.waitForFinished(timeout_ms)) {
        // A program that could not be started also comes here. The second wait lets the killed
        // process end before its QProcess is destroyed, and the untouched result keeps exit_code
        // -1.
        cli.kill();
        cli.waitForFinished();
        return result;
    }
    result.elapsed_ms = clock.elapsed();
    // exitCode() means something only after a normal exit.
    result.exit_code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    result.out = cli.readAllStandardOutput();
    result.err = cli.readAllStandardError();
    return result;
}

std::unique_ptr<QProcess> Cli_runner::start(const QStringList &args) const
{
    auto cli = std::make_unique<QProcess>();
    cli->setProcessEnvironment(environment);
    cli->setWorkingDirectory(working_directory);
    cli->start(QStringLiteral(CLI_PROGRAM), args);
    return cli;
}

QStringList Cli_runner::lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

Cli_runner::Text_result Cli_runner::run_text(const QStringList &args,
                                             Err_encoding err_encoding) const
{
    const Result run = this->run(args);
    Text_result result;
    result.exit_code = run.exit_code;
    // Standard output is read as UTF-8 whatever err_encoding says.
    result.out = QString::fromUtf8(run.out);
    result.err_lines = lines(err_encoding == Err_encoding::utf8 ? QString::fromUtf8(run.err)
                                                                : QString::fromLocal8Bit(run.err));
    return result;
}
