#pragma once

#include "configurator_resources.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTranslator>

// The mistake lines of a recipe or campaign file in both languages: each line keeps its place
// ("R:8: [run] parallel: ") as the file spells it, and says what is wrong in the language
// installed.
namespace file_mistake_lines
{

// "R:8: [run] parallel: ", "C:1: station: ", "R:10: [run]: "; empty when the line has none.
inline QString place_of(const QString &line)
{
    static const QRegularExpression place(
        QStringLiteral("^[^:]+:\\d+: (?:\\[\\w+\\](?: [^:]+)?|[^\\s:\\[]+): "));
    return place.match(line).captured(0);
}

// Why `russian` is not `english` said in Russian: a line count, a place or a wording that
// differs; empty when every line is the same mistake in the other language.
inline QString russian_problem(const QStringList &english, const QStringList &russian)
{
    static const QRegularExpression cyrillic(QStringLiteral("[а-яё]"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (english.size() != russian.size())
        return QStringLiteral("%1 lines in English, %2 in Russian:\n%3")
            .arg(english.size())
            .arg(russian.size())
            .arg(russian.join(QLatin1Char('\n')));
    for (int i = 0; i < english.size(); ++i) {
        const QString place = place_of(english[i]);
        const QString words = russian[i].mid(place.size());
        if (place.isEmpty() || !russian[i].startsWith(place) || !words.contains(cyrillic))
            return QStringLiteral("not the same place said in Russian:\n%1\n%2")
                .arg(english[i], russian[i]);
    }
    return QString();
}

// The English translation installed while it lives; `off()` takes it away until `on()`.
class English
{
public:
    bool load()
    {
        init_configurator_resources();
        return english.load(QStringLiteral(":/QtLanguage_en.qm")) && on();
    }
    bool on() { return QCoreApplication::installTranslator(&english); }
    void off() { QCoreApplication::removeTranslator(&english); }

private:
    QTranslator english;
};

} // namespace file_mistake_lines
