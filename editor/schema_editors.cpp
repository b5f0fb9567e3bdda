#include "schema_editors.h"

#include "check_edit_widget.h"
#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "translated_text.h"

#include <QVariant>

namespace schema_editors
{

namespace
{

const char section_property[] = "setting_section";
const char caption_property[] = "setting_caption";

QString latin1(const char *text)
{
    return text ? QString::fromLatin1(text) : QString();
}

int32_t line_kind(Field_kind kind)
{
    switch (kind) {
    case Field_kind::decimal:
        return LINE_DECIMAL;
    case Field_kind::hex:
        return LINE_HEX;
    case Field_kind::hex32:
        return LINE_HEX32;
    default:
        return LINE_TEXT;
    }
}

QWidget *make_editor(const Schema_field &field, Device_config &record, int language,
                     QWidget *parent)
{
    const int wording = text_language::as_installed(language);
    const QString name = field.accessible_name(wording);
    switch (field.kind()) {
    case Field_kind::text:
    case Field_kind::decimal:
    case Field_kind::hex:
    case Field_kind::hex32: {
        auto *widget = new line_edit_widget(line_edit(field, record, wording), record, parent);
        widget->set_accessible_caption(name);
        if (field.row->rule != Value_rule::none)
            widget->follow_rule(field.id, field.offset(), language);
        widget->set_editable(!field.row->read_only);
        return widget;
    }
    case Field_kind::check:
    case Field_kind::spin:
    case Field_kind::check_spin: {
        auto *widget = new check_edit_widget(check_edit(field, record, wording), record, parent);
        widget->set_accessible_caption(name);
        return widget;
    }
    case Field_kind::list: {
        auto *widget = new combo_widget(combo(field, record, wording), record, parent);
        widget->set_accessible_caption(name);
        return widget;
    }
    case Field_kind::scenario:
    case Field_kind::use_switch:
        break;
    }
    return nullptr;
}

} // namespace

line_edit_descriptor line_edit(const Schema_field &field, Device_config &record, int wording)
{
    const Setting_row &row = *field.row;
    return {field.label(wording),   field.storage(record),  int32_t(row.size),
            field.tooltip(wording), latin1(row.input_mask), latin1(row.pattern),
            line_kind(row.kind)};
}

check_edit_descriptor check_edit(const Schema_field &field, Device_config &record, int wording)
{
    const Field_kind kind = field.kind();
    return {field.label(wording),
            field.storage(record),
            field.row->value_type,
            field.min(),
            field.max,
            field.tooltip(wording),
            kind == Field_kind::check || kind == Field_kind::check_spin,
            kind == Field_kind::spin || kind == Field_kind::check_spin};
}

combo_descriptor combo(const Schema_field &field, Device_config &record, int wording)
{
    return {field.label(wording), field.storage(record), field.row->value_type,
            field.tooltip(wording), field.items(wording)};
}

QWidget *make(const Schema_field &field, Device_config &record, int language, QWidget *parent)
{
    QWidget *editor = make_editor(field, record, language, parent);
    if (editor) {
        const int wording = text_language::as_installed(language);
        editor->setProperty(section_property, field.search_section(wording));
        editor->setProperty(caption_property, field.search_caption(wording));
    }
    return editor;
}

QString section_of(const QWidget *editor)
{
    return editor->property(section_property).toString();
}

QString caption_of(const QWidget *editor)
{
    return editor->property(caption_property).toString();
}

} // namespace schema_editors
