#pragma once

// The secrets a support bundle test gives a unit stand-in, the program settings and the
// settings history, and the search of a bundle for them: every file of the zip, unpacked, for
// each value in plain text and in every encoding it could leak through. Written apart from
// the program's own masking, so that a form the program forgets is found here.

#include "settings_history.h"
#include "simulator_process.h"

#include <KZip>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTextCodec>
#include <QUrl>

#include <KArchiveDirectory>
#include <KArchiveFile>

namespace bundle_secrets
{

struct Secret {
    QString what;
    QString value;
};

// The unit's: its PIN, a server's PIN, a SIM card's APN user name and password, a phone number,
// a 1-Wire key id (as the editor shows it, most significant byte first).
inline const QVector<Secret> &unit_secrets()
{
    static const QVector<Secret> secrets = {
        {QStringLiteral("unit PIN"), QStringLiteral("9573")},
        {QStringLiteral("server PIN"), QStringLiteral("6284")},
        {QStringLiteral("APN user"), QStringLiteral("apnuser-K7")},
        {QStringLiteral("APN password"), QStringLiteral("пароль-Zq9")},
        {QStringLiteral("phone"), QStringLiteral("+79167350248")},
        {QStringLiteral("key id"), QStringLiteral("0100A3C4B5E6F709")},
    };
    return secrets;
}

// The unit's PIN before (kept in the settings history only).
inline QString old_pin()
{
    return QStringLiteral("8416");
}

// The program settings': the default PIN is the unit's, so that every front end reaches it.
inline const QVector<Secret> &program_secrets()
{
    static const QVector<Secret> secrets = {
        {QStringLiteral("signing key word"), QStringLiteral("1A2B3C4D")},
        {QStringLiteral("signing key word"), QStringLiteral("5E6F7A8B")},
        {QStringLiteral("CAN-LOG login"), QStringLiteral("tech-login-77")},
        {QStringLiteral("CAN-LOG password"), QStringLiteral("canlog-Pw-secret")},
        {QStringLiteral("CAN-LOG cookie"), QStringLiteral("cookieMailplan9")},
        {QStringLiteral("CAN-LOG cookie"), QStringLiteral("phpsess-abc123")},
        {QStringLiteral("record store password"), QStringLiteral("pg-Secret-55")},
    };
    return secrets;
}

inline QVector<Secret> all_secrets()
{
    QVector<Secret> all = unit_secrets() + program_secrets();
    all.append({QStringLiteral("old unit PIN"), old_pin()});
    return all;
}

inline QString value_of(const QString &what)
{
    for (const Secret &secret : all_secrets())
        if (secret.what == what)
            return secret.value;
    return {};
}

// The program settings file with the secrets above; the data folder holds the history.
inline QByteArray program_settings(const QString &data_folder)
{
    return QStringLiteral("; secrets of the support bundle test\n"
                          "[link]\ndefault_pin=%1\n"
                          "[signing]\nkey=1A2B3C4D 5E6F7A8B 9C0D1E2F 3A4B5C6D\n"
                          "[canlog]\naddress=127.0.0.1\nlogin=%2\npassword=%3\n"
                          "cookie_mailplan=%4\ncookie_phpsessid=%5\n"
                          "[provision]\nstore=postgresql://line:%6@127.0.0.1/records\n"
                          "[history]\nfolder=%7\n")
        .arg(value_of(QStringLiteral("unit PIN")), value_of(QStringLiteral("CAN-LOG login")),
             value_of(QStringLiteral("CAN-LOG password")),
             program_secrets()[4].value, program_secrets()[5].value,
             value_of(QStringLiteral("record store password")), data_folder)
        .toUtf8();
}

inline QByteArray cp1251(const QString &text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

// `text` in a field of `size` bytes, zero-padded.
inline QByteArray field(const QString &text, int size)
{
    QByteArray bytes = cp1251(text);
    bytes.resize(size);
    return bytes;
}

inline QByteArray key_bytes()
{
    QByteArray bytes = QByteArray::fromHex(value_of(QStringLiteral("key id")).toLatin1());
    std::reverse(bytes.begin(), bytes.end()); // stored least significant byte first
    return bytes;
}

// Sets one setting of the stand-in's unit (`at`: "@ID " or empty), `bytes` over its value
// from `offset`; false with the stand-in's answer in `error`.
inline bool set_setting(Simulator_process &sim, const QString &at, int id, int subid, int offset,
                        const QByteArray &bytes, QString &error)
{
    QByteArray value =
        QByteArray::fromHex(sim.query(QStringLiteral("%1get %2 %3").arg(at).arg(id).arg(subid)).toLatin1());
    if (value.size() < offset + bytes.size()) {
        error = QStringLiteral("setting %1/%2 has %3 bytes").arg(id).arg(subid).arg(value.size());
        return false;
    }
    value.replace(offset, bytes.size(), bytes);
    if (!sim.send(QStringLiteral("%1set %2 %3 %4").arg(at).arg(id).arg(subid).arg(QString::fromLatin1(value.toHex())))) {
        error = sim.error_string();
        return false;
    }
    return true;
}

// Gives the unit every secret, in its settings and in its LOG (plain and encoded).
inline bool give_unit_secrets(Simulator_process &sim, const QString &at, QString &error)
{
    const auto v = [](const char *what) { return value_of(QLatin1String(what)); };
    const QByteArray password = v("APN password").toUtf8();
    return sim.send(at + QStringLiteral("pin ") + v("unit PIN")) &&
           set_setting(sim, at, 3251, 0, 0, field(v("unit PIN"), 4), error) &&
           set_setting(sim, at, 3007, 0, 0, field(v("server PIN"), 4), error) &&
           set_setting(sim, at, 3002, 0, 30, field(v("APN user"), 15), error) &&
           set_setting(sim, at, 3002, 0, 46, field(v("APN password"), 15), error) &&
           set_setting(sim, at, 3253, 0, 0, field(v("phone"), 12), error) &&
           set_setting(sim, at, 3254, 0, 0, key_bytes(), error) &&
           sim.send(at + QStringLiteral("log-line APN %1 password %2 PIN %3 server PIN %4")
                             .arg(v("APN user"), v("APN password"), v("unit PIN"), v("server PIN"))) &&
           sim.send(at + QStringLiteral("log-line key %1 phone %2 auth %3 pin-hex %4 url %5")
                             .arg(v("key id"), v("phone"),
                                  QString::fromLatin1(password.toBase64()),
                                  QString::fromLatin1(v("unit PIN").toLatin1().toHex()),
                                  QString::fromLatin1(QUrl::toPercentEncoding(v("APN password")))));
}

// A settings history entry of the unit with its old PIN, as the window keeps one.
inline bool keep_history_entry(Simulator_process &sim, const QString &at, const QString &folder,
                               const Signing_key &key)
{
    QByteArray stream = QByteArray::fromHex(sim.query(at + QStringLiteral("settings")).toLatin1());
    // Record 3251/0: id, subid, length (all 16-bit, least significant byte first), the PIN.
    const QByteArray record = QByteArray::fromHex("b30c0000");
    const int pin_at = stream.indexOf(record + QByteArray::fromHex("0500") +
                                      cp1251(value_of(QStringLiteral("unit PIN"))));
    if (pin_at < 0)
        return false;
    stream.replace(pin_at + record.size() + 2, 4, cp1251(old_pin()));
    const QString imei = QString::fromLatin1(
        QByteArray::fromHex(sim.query(at + QStringLiteral("get 5")).toLatin1()).constData());
    const Settings_history history(folder, 100);
    return history.keep(imei, stream, Settings_history::Event::read, 41, key,
                        QDateTime::currentDateTimeUtc().addDays(-1))
               .result == Settings_history::Result::kept;
}

// Every file of a zip, by name; empty when it is no zip.
inline QMap<QString, QByteArray> unpack(const QByteArray &zip)
{
    QMap<QString, QByteArray> files;
    QBuffer buffer;
    buffer.setData(zip);
    KZip archive(&buffer);
    if (!archive.open(QIODevice::ReadOnly))
        return files;
    const std::function<void(const KArchiveDirectory *, const QString &)> walk =
        [&](const KArchiveDirectory *dir, const QString &prefix) {
            for (const QString &name : dir->entries()) {
                const KArchiveEntry *entry = dir->entry(name);
                if (entry->isDirectory())
                    walk(static_cast<const KArchiveDirectory *>(entry), prefix + name + '/');
                else
                    files.insert(prefix + name, static_cast<const KArchiveFile *>(entry)->data());
            }
        };
    walk(archive.directory(), QString());
    return files;
}

inline QByteArray utf16(const QString &text, bool big_endian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
        bytes.append(big_endian ? hi : lo).append(big_endian ? lo : hi);
    }
    return bytes;
}

// The forms a value could leak in, each named.
inline QMap<QString, QByteArray> leak_forms(const QString &value)
{
    QMap<QString, QByteArray> forms;
    const QMap<QString, QByteArray> encodings = {{QStringLiteral("UTF-8"), value.toUtf8()},
                                                 {QStringLiteral("cp1251"), cp1251(value)}};
    for (auto it = encodings.cbegin(); it != encodings.cend(); ++it) {
        forms.insert(it.key(), it.value());
        forms.insert(it.key() + " hex", it.value().toHex());
        forms.insert(it.key() + " HEX", it.value().toHex().toUpper());
        forms.insert(it.key() + " base64", it.value().toBase64(QByteArray::OmitTrailingEquals));
        forms.insert(it.key() + " base64url",
                     it.value().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        forms.insert(it.key() + " URL", it.value().toPercentEncoding());
    }
    forms.insert(QStringLiteral("UTF-16LE"), utf16(value, false));
    forms.insert(QStringLiteral("UTF-16BE"), utf16(value, true));
    return forms;
}

// "file: what (form)" for every secret found anywhere in the bundle.
inline QStringList leaks(const QMap<QString, QByteArray> &files)
{
    QStringList found;
    for (const Secret &secret : all_secrets()) {
        const QMap<QString, QByteArray> forms = leak_forms(secret.value);
        for (auto file = files.cbegin(); file != files.cend(); ++file)
            for (auto form = forms.cbegin(); form != forms.cend(); ++form)
                if (file.value().contains(form.value()))
                    found << QStringLiteral("%1: %2 (%3)").arg(file.key(), secret.what, form.key());
    }
    found.removeDuplicates();
    return found;
}

} // namespace bundle_secrets
