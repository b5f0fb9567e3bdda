#include "masked_ini.h"

#include <QRegularExpression>

namespace masked_ini
{

namespace
{

const QString hidden = QStringLiteral("***");

// A value as QSettings reads it: surrounding blanks dropped, one pair of quotes taken off.
QString plain_value(const QString &raw)
{
    QString value = raw.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// Passwords inside a value: "scheme://user:PASSWORD@" and "password=PASSWORD".
QString mask_embedded(const QString &value, QList<QPair<QString, QString>> &secrets,
                      const QString &key)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^:/@\\s]*:([^@\\s]*)@")),
        QRegularExpression(QStringLiteral("\\bpassword\\s*=\\s*([^\\s;&]+)"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    QString masked = value;
    for (const QRegularExpression &pattern : patterns) {
        for (int from = 0;;) {
            const QRegularExpressionMatch match = pattern.match(masked, from);
            if (!match.hasMatch())
                break;
            if (match.capturedLength(1) == 0 || match.captured(1) == hidden) {
                from = match.capturedEnd(0);
                continue;
            }
            secrets.append({key, match.captured(1)});
            masked.replace(match.capturedStart(1), match.capturedLength(1), hidden);
            from = match.capturedStart(1) + hidden.size();
        }
    }
    return masked;
}

} // namespace

bool is_secret_key(const QString &key)
{
    static const QRegularExpression secret_name(
        QStringLiteral("(^|_)(pin|password|passwd|pass|secret|token|login|user|key|cookie)(_|$)"),
        QRegularExpression::CaseInsensitiveOption);
    return secret_name.match(key.section(QLatin1Char('/'), -1)).hasMatch();
}

Result mask(const QByteArray &ini)
{
    Result result;
    static const QRegularExpression section_line(QStringLiteral("^\\s*\\[([^\\]]*)\\]"));
    QString section;
    QStringList out;
    const QStringList lines = QString::fromUtf8(ini).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        const QRegularExpressionMatch header = section_line.match(line);
        const int equals = line.indexOf(QLatin1Char('='));
        if (header.hasMatch()) {
            section = header.captured(1).trimmed();
        } else if (equals > 0 && !trimmed.startsWith(QLatin1Char(';')) &&
                   !trimmed.startsWith(QLatin1Char('#'))) {
            const QString name = line.left(equals).trimmed();
            const QString key = section.isEmpty() || section == QLatin1String("General")
                                    ? name
                                    : section + QLatin1Char('/') + name;
            const QString value = plain_value(line.mid(equals + 1));
            if (is_secret_key(key) && !value.isEmpty()) {
                result.masked_keys << key;
                result.secrets.append({key, value});
                if (key == QLatin1String("signing/key"))
                    for (const QString &word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        result.secrets.append({key, word});
                out << line.left(equals + 1) + hidden;
                continue;
            }
            const QString masked = mask_embedded(line.mid(equals + 1), result.secrets, key);
            if (masked != line.mid(equals + 1)) {
                result.masked_keys << key;
                out << line.left(equals + 1) + masked;
                continue;
            }
        }
        out << line;
    }
    result.text = out.join(QLatin1Char('\n')).toUtf8();
    return result;
}

} // namespace masked_ini
