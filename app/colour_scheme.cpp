/*
 * Switches the application between the look it started with and a high-contrast one. apply() saves
 * the palette and style name it finds at its first call, so that call has to come before anything
 * else restyles the application. The new kind and its colours are stored before changed() is
 * emitted, so a listener that asks for colours() from the signal gets the new ones.
 */
#include "colour_scheme.h"

#include "high_contrast_style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace
{

const QColor black(0x00, 0x00, 0x00);
const QColor white(0xff, 0xff, 0xff);
const QColor pale_grey(0xee, 0xee, 0xee); // buttons, alternate rows
const QColor dark_grey(0x44, 0x44, 0x44); // disabled and placeholder text: 8.5:1 on pale grey
const QColor navy(0x00, 0x00, 0x7a);      // selection, links

} // namespace

Colour_scheme &Colour_scheme::instance()
{
    // Made at the first call and not destroyed at exit, so it takes no part in the order in which
    // statics are destroyed.
    static Colour_scheme *const scheme = new Colour_scheme; // lives as long as the program
    return *scheme;
}

Colour_scheme::Colours Colour_scheme::colours_of(Kind kind)
{
    // The values go by position, in the order of the fields of Colours: mark, notice text, notice
    // background, notice border, found background, found text.
    if (kind == Kind::standard)
        return {QColor(0xb0, 0x4a, 0x00), QColor(0x3a, 0x30, 0x00), QColor(0xff, 0xf4, 0xc2),
                QColor(0xd9, 0xb3, 0x00), QColor(0xff, 0xe6, 0x80), black};
    return {QColor(0x7a, 0x2e, 0x00), black, QColor(0xff, 0xf0, 0xa0), black,
            QColor(0xff, 0xd7, 0x00), black};
}

QPalette Colour_scheme::high_contrast_palette()
{
    QPalette palette;
    // Each group is filled on its own; a role not set here keeps the colour the default palette
    // gave it.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? dark_grey : black;
        palette.setColor(group, QPalette::Window, white);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, white);
        palette.setColor(group, QPalette::AlternateBase, pale_grey);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, pale_grey);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, navy);
        palette.setColor(group, QPalette::PlaceholderText, dark_grey);
        palette.setColor(group, QPalette::ToolTipBase, white);
        palette.setColor(group, QPalette::ToolTipText, black);
        palette.setColor(group, QPalette::Highlight, disabled ? dark_grey : navy);
        palette.setColor(group, QPalette::HighlightedText, white);
        palette.setColor(group, QPalette::Link, navy);
        palette.setColor(group, QPalette::LinkVisited, QColor(0x4b, 0x00, 0x6e));
        // Frames and shades: drawn dark, so that edges show in sunlight.
        palette.setColor(group, QPalette::Light, white);
        palette.setColor(group, QPalette::Midlight, pale_grey);
        palette.setColor(group, QPalette::Mid, dark_grey);
        palette.setColor(group, QPalette::Dark, black);
        palette.setColor(group, QPalette::Shadow, black);
    }
    return palette;
}

void Colour_scheme::apply(Kind kind)
{
    // Saved ahead of the early return, so a first apply(Kind::standard), which changes nothing,
    // still records the look to come back to.
    if (!standard_known) {
        standard_palette = QApplication::palette();
        standard_style = QApplication::style()->objectName();
        standard_known = true;
    }
    if (kind == current)
        return;
    current = kind;
    current_colours = colours_of(kind);
    // The application takes the new style (and deletes the old one), then the palette, which
    // setting a style puts back to the style's own.
    if (kind == Kind::high_contrast) {
        // Works over a fresh instance of the standard style, because setStyle() deletes the one in
        // use.
        QApplication::setStyle(new High_contrast_style(QStyleFactory::create(standard_style)));
        QApplication::setPalette(high_contrast_palette());
    } else {
        QApplication::setStyle(QStyleFactory::create(standard_style));
        QApplication::setPalette(standard_palette);
    }
    emit changed();
}

const Colour_scheme::Colours &Colour_scheme::colours() const
{
    return current_colours;
}
