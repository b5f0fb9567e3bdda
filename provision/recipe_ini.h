#pragma once

#include <QList>
#include <QString>

// The lines of a recipe's INI text, each with its line number, so that every mistake can be
// pointed at (QSettings forgets where a key stood). Only the shape is read here: sections,
// `key = value` and comments; what the keys mean is the recipe's business.
//
// A comment starts with ';' or '#' at the beginning of a line or after a blank, so that a
// value may still hold one where it touches other text ("printer = HP#2").
class Recipe_ini
{
public:
    struct Section {
        QString name;
        int line = 0;
    };
    struct Entry {
        QString section; // empty: before any section
        int section_line = 0;
        QString key;
        QString value; // trimmed, without its comment
        int line = 0;
    };
    struct Malformed {
        QString section;
        int line = 0;
        QString text;
    };

    static Recipe_ini parse(const QString &text);

    QList<Section> sections;
    QList<Entry> entries;
    QList<Malformed> malformed;
    qint64 content_bytes = 0; // UTF-8 bytes of the lines' content, comments and blanks left out
};
