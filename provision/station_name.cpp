#include "station_name.h"

#include "provision_store.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrl>

namespace
{

constexpr int max_programs = 64; // default names tried on one machine

const QString suffix_file = QStringLiteral("station-id");

QString random_suffix()
{
    return QString::number(QRandomGenerator::system()->generate() & 0xFFFFFF, 16)
        .rightJustified(6, QLatin1Char('0'));
}

bool is_suffix(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{6}$"));
    return form.match(text).hasMatch();
}

QString read_suffix(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.read(64)).trimmed();
}

} // namespace

Station_name::Station_name(const QString &name, std::unique_ptr<QLockFile> lock)
    : chosen_name(name), lock_file(std::move(lock))
{
}

Station_name::~Station_name() = default;

QString Station_name::folder()
{
    return Provision_store::data_folder();
}

// The machine's own suffix, made once: a file that is missing or holds something else is
// written anew (two programs starting together both read back the one that was kept).
QString Station_name::machine_suffix(QString *error)
{
    const QString path = QDir(folder()).filePath(suffix_file);
    if (const QString kept = read_suffix(path); is_suffix(kept))
        return kept;
    QSaveFile file(path);
    if (!QDir().mkpath(folder()) || !file.open(QIODevice::WriteOnly) ||
        file.write(random_suffix().toLatin1() + '\n') < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("the station's name cannot be kept in %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return QString();
    }
    return read_suffix(path);
}

std::unique_ptr<QLockFile> Station_name::lock_for(const QString &name)
{
    // Any name becomes one file name: every byte that is not plain is %XX.
    const QString file = QString::fromLatin1(
        QUrl::toPercentEncoding(name, QByteArray(), QByteArray("/\\:*?\"<>|%")));
    auto lock = std::make_unique<QLockFile>(
        QDir(folder()).filePath(QStringLiteral("station-%1.lock").arg(file)));
    lock->setStaleLockTime(0); // only a lock whose program is gone is stale
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

std::unique_ptr<Station_name> Station_name::take(const QString &wanted, QString *error)
{
    if (!QDir().mkpath(folder())) {
        if (error)
            *error = QStringLiteral("cannot create the data folder %1")
                         .arg(QDir::toNativeSeparators(folder()));
        return nullptr;
    }
    if (!wanted.isEmpty()) {
        std::unique_ptr<QLockFile> lock = lock_for(wanted);
        if (!lock) {
            if (error)
                *error = QStringLiteral("the station name \"%1\" is in use by another program "
                                        "on this machine")
                             .arg(wanted);
            return nullptr;
        }
        return std::unique_ptr<Station_name>(new Station_name(wanted, std::move(lock)));
    }
    const QString suffix = machine_suffix(error);
    if (suffix.isEmpty())
        return nullptr;
    const QString base = QSysInfo::machineHostName() + QLatin1Char('-') + suffix;
    for (int n = 1; n <= max_programs; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        if (std::unique_ptr<QLockFile> lock = lock_for(name))
            return std::unique_ptr<Station_name>(new Station_name(name, std::move(lock)));
    }
    if (error)
        *error = QStringLiteral("%1 programs on this machine hold a station name already")
                     .arg(max_programs);
    return nullptr;
}
