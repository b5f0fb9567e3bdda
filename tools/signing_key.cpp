/*
 * Reads the four-word signing key from text, or from the ini file that an environment variable
 * names, and returns no key at all rather than a partial one.
 */
#include "signing_key.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

std::optional<Signing_key::Words> Signing_key::parse(const QString &text)
{
    const QStringList parts =
        text.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    // Exactly eight digits, so the conversion below fits 32 bits: "0000001F" gives 31, while "1F"
    // or "0x00001F" rejects the whole key.
    static const QRegularExpression eight_hex(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    Words words{};
    for (int i = 0; i < 4; ++i) {
        if (!eight_hex.match(parts.at(i)).hasMatch())
            return std::nullopt;
        words[size_t(i)] = parts.at(i).toUInt(nullptr, 16);
    }
    return words;
}

QString Signing_key::settings_path()
{
    return qEnvironmentVariable("CONFIGURATOR_SETTINGS");
}

std::optional<Signing_key::Words> Signing_key::from_program_settings()
{
    const QString path = settings_path();
    // An unset variable gives an empty path, which means no key.
    if (path.isEmpty())
        return std::nullopt;
    const QSettings ini(path, QSettings::IniFormat);
    const QVariant value = ini.value(QStringLiteral("signing/key"));
    // A value with commas would come back as a list; a well-formed key has none.
    if (value.type() != QVariant::String)
        return std::nullopt;
    return parse(value.toString());
}
