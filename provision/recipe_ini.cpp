#include "recipe_ini.h"

#include <QStringList>

namespace
{

QString without_comment(const QString &line)
{
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if ((c == QLatin1Char(';') || c == QLatin1Char('#')) &&
            (i == 0 || line.at(i - 1).isSpace()))
            return line.left(i);
    }
    return line;
}

} // namespace

Recipe_ini Recipe_ini::parse(const QString &text)
{
    Recipe_ini ini;
    Section current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const int number = n + 1;
        const QString content = without_comment(lines[n]).trimmed();
        if (content.isEmpty())
            continue;
        ini.content_bytes += content.toUtf8().size();
        if (content.startsWith(QLatin1Char('[')) && content.endsWith(QLatin1Char(']'))) {
            current = Section{content.mid(1, content.size() - 2).trimmed(), number};
            ini.sections << current;
            continue;
        }
        const int equals = content.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            ini.malformed << Malformed{current.name, number, content};
            continue;
        }
        ini.entries << Entry{current.name, current.line, content.left(equals).trimmed(),
                             content.mid(equals + 1).trimmed(), number};
    }
    return ini;
}
