#include "record_journal.h"

#include "provision_store.h"
#include "record_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

#include <functional>

namespace
{

constexpr int lock_wait_ms = 5000;
constexpr qint64 max_journal_size = 64 * 1024 * 1024;

} // namespace

Record_journal::Record_journal(const QString &path) : file_path(path) {}

QString Record_journal::default_path()
{
    return QDir(Provision_store::data_folder()).filePath(QStringLiteral("provision-journal.json"));
}

QList<Record_journal::Entry> Record_journal::read(QString *error) const
{
    QList<Entry> entries;
    const QFileInfo info(file_path);
    if (!info.exists())
        return entries;
    QFile file(file_path);
    if (!info.isFile() || info.size() > max_journal_size || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the journal %1 cannot be read")
                         .arg(QDir::toNativeSeparators(file_path));
        return entries;
    }
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject object = value.toObject();
        entries << Entry{
            object.value(QStringLiteral("store")).toString(),
            object.value(QStringLiteral("unit_key")).toString(),
            record_json::from_object(object.value(QStringLiteral("record")).toObject())};
    }
    return entries;
}

bool Record_journal::write(const QList<Entry> &entries, QString *error) const
{
    if (entries.isEmpty()) {
        if (!QFile::exists(file_path) || QFile::remove(file_path))
            return true;
    } else {
        QJsonArray array;
        for (const Entry &entry : entries)
            array.append(
                QJsonObject{{QStringLiteral("store"), entry.store},
                            {QStringLiteral("unit_key"), entry.unit_key},
                            {QStringLiteral("record"), record_json::to_object(entry.record)}});
        QSaveFile file(file_path);
        if (QDir().mkpath(QFileInfo(file_path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
            file.write(QJsonDocument(array).toJson(QJsonDocument::Indented)) >= 0 && file.commit())
            return true;
    }
    if (error)
        *error =
            QStringLiteral("the journal %1 cannot be written").arg(QDir::toNativeSeparators(file_path));
    return false;
}

bool Record_journal::update(const Change &change, QString *error)
{
    QDir().mkpath(QFileInfo(file_path).absolutePath());
    QLockFile lock(file_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0); // a lock of a program that is gone is taken over
    if (!lock.tryLock(lock_wait_ms)) {
        if (error)
            *error = QStringLiteral("the journal %1 is locked by another program")
                         .arg(QDir::toNativeSeparators(file_path));
        return false;
    }
    QString problem;
    QList<Entry> entries = read(&problem);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    if (!change(entries))
        return true;
    return write(entries, error);
}

bool Record_journal::add(const QString &store, const QString &unit_key,
                         const Provision_record &record, QString *error)
{
    return update(
        [&](QList<Entry> &entries) {
            entries.append({store, unit_key, record});
            return true;
        },
        error);
}

int Record_journal::count(const QString &store) const
{
    int kept = 0;
    for (const Entry &entry : read(nullptr))
        kept += entry.store == store ? 1 : 0;
    return kept;
}

int Record_journal::flush(Provision_store &store, QString *error)
{
    int stored = 0;
    const QString name = store.description();
    const bool written = update(
        [&](QList<Entry> &entries) {
            for (auto it = entries.begin(); it != entries.end();) {
                if (it->store != name) {
                    ++it;
                    continue;
                }
                if (!store.save(it->unit_key, it->record, error))
                    break;
                it = entries.erase(it);
                ++stored;
            }
            return stored > 0;
        },
        error);
    return written ? stored : 0;
}

bool Record_journal::rekey(const QString &store, const QString &old_key, const QString &new_key,
                           QString *error)
{
    return update(
        [&](QList<Entry> &entries) {
            bool changed = false;
            for (Entry &entry : entries) {
                if (entry.store == store && entry.unit_key == old_key) {
                    entry.unit_key = new_key;
                    changed = true;
                }
            }
            return changed;
        },
        error);
}
