#include "store_location.h"

#include "provision_store.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace
{

// Query items passed on to the client library; the rest are refused rather than ignored, so
// that a mistyped "sslmode" never connects without the protection asked for.
bool take_query(const QUrl &url, Store_location &location, QString &error)
{
    static const QStringList modes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    static const QRegularExpression seconds(QStringLiteral("^[0-9]{1,4}$"));
    QStringList options;
    for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (item.first == QLatin1String("sslmode") && !modes.contains(item.second)) {
            error = Store_location::tr("sslmode принимает %1 или %2, а не «%3»")
                        .arg(modes.mid(0, modes.size() - 1).join(QStringLiteral(", ")),
                             modes.last(), item.second);
            return false;
        }
        if (item.first == QLatin1String("connect_timeout") &&
            !seconds.match(item.second).hasMatch()) {
            error = Store_location::tr("connect_timeout принимает целое число секунд (0-9999), "
                                       "а не «%1»")
                        .arg(item.second);
            return false;
        }
        if (item.first != QLatin1String("sslmode") &&
            item.first != QLatin1String("connect_timeout")) {
            error = Store_location::tr("адрес PostgreSQL принимает после «?» только "
                                       "sslmode=РЕЖИМ и connect_timeout=СЕКУНДЫ, а не «%1»")
                        .arg(item.first);
            return false;
        }
        options << item.first + QLatin1Char('=') + item.second;
    }
    // Every wait has a bound: an unreachable server must not hold a run for minutes.
    if (!options.join(QLatin1Char(' ')).contains(QLatin1String("connect_timeout=")))
        options << QStringLiteral("connect_timeout=10");
    location.options = options.join(QLatin1Char(';'));
    return true;
}

bool parse_postgresql(const QString &text, Store_location &location, QString &error)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.path().count(QLatin1Char('/')) > 1) {
        error = Store_location::tr("адрес PostgreSQL не вида "
                                   "postgresql://user:password@host:port/database");
        return false;
    }
    location.kind = Store_location::Kind::postgresql;
    location.host = url.host(QUrl::FullyDecoded);
    location.port = url.port(-1);
    location.user = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    location.database = url.path(QUrl::FullyDecoded).mid(1);
    return take_query(url, location, error);
}

} // namespace

bool Store_location::is_address(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(text).hasMatch();
}

bool Store_location::parse(const QString &text, Store_location &location, QString &error)
{
    location = Store_location();
    if (text.isEmpty()) {
        location.path = Provision_store::default_location();
        return true;
    }
    if (text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return parse_postgresql(text, location, error);
    if (is_address(text)) {
        error = tr("хранилище — это путь к файлу SQLite или адрес postgresql://; другие адреса "
                   "не поддерживаются");
        return false;
    }
    location.path = text;
    return true;
}

QString Store_location::describe() const
{
    if (kind == Kind::sqlite)
        return QStringLiteral("SQLite %1").arg(path);
    QString where = host.isEmpty() ? QStringLiteral("(default host)") : host;
    if (port >= 0)
        where += QLatin1Char(':') + QString::number(port);
    if (!user.isEmpty())
        where = user + QLatin1Char('@') + where;
    return QStringLiteral("PostgreSQL %1/%2").arg(where, database);
}
