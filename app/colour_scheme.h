#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>

#include <cstdint>

// The colours the window draws with: Qt's palette and the few colours of our own (the marks of
// changed settings, the notice above unread settings, the flash of a setting found). Two
// schemes: the standard one, and a light high-contrast one for a bright cab, where every text
// and mark stands out from what is behind it by at least 7:1 (WCAG AAA).
//
// One instance for the program (GUI thread only): what draws with these colours follows
// changed().
class Colour_scheme : public QObject
{
    Q_OBJECT
public:
    enum class Kind : uint8_t { standard, high_contrast };

    struct Colours {
        QColor changed_mark;      // the caption of a setting changed and not written
        QColor notice_text;       // the notice above settings not read yet
        QColor notice_background;
        QColor notice_border;
        QColor found_background; // a setting found by the search, for a moment
        QColor found_text;
    };

    static Colour_scheme &instance();

    Kind kind() const { return current; }
    // Puts the scheme's style and palette on the application and tells everyone who follows.
    void apply(Kind kind);
    const Colours &colours() const;

    static Colours colours_of(Kind kind);
    // The high-contrast palette; the standard one is what the application had at first.
    static QPalette high_contrast_palette();

signals:
    void changed();

private:
    Colour_scheme() = default;

    Kind current = Kind::standard;
    Colours current_colours = colours_of(Kind::standard);
    QPalette standard_palette;
    QString standard_style; // its name, to make it again
    bool standard_known = false;
};
