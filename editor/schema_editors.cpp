#include "schema_editors.h"

#include "check_edit_widget.h"
#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "translated_text.h"

namespace schema_editors
{

namespace
{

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

line_edit_descriptor line_edit(const Schema_field &field, Device_config &record,
                               const Schema_texts &texts)
{
    const Setting_row &row = *field.row;
    return {texts.label,        field.storage(record),  int32_t(row.size),
            texts.tooltip,      latin1(row.input_mask), latin1(row.pattern),
            line_kind(row.kind)};
}

check_edit_descriptor check_edit(const Schema_field &field, Device_config &record,
                                 const Schema_texts &texts)
{
    const Field_kind kind = field.kind();
    return {texts.label,
            field.storage(record),
            field.row->value_type,
            field.min(),
            field.max,
            texts.tooltip,
            kind == Field_kind::check || kind == Field_kind::check_spin,
            kind == Field_kind::spin || kind == Field_kind::check_spin};
}

combo_descriptor combo(const Schema_field &field, Device_config &record, const Schema_texts &texts,
                       int wording)
{
    return {texts.label, field.storage(record), field.row->value_type, texts.tooltip,
            field.items(wording)};
}

} // namespace

QWidget *make(const Schema_field &field, Device_config &record, int language, QWidget *parent)
{
    const int wording = text_language::as_installed(language);
    const Schema_texts texts = field.texts(wording);
    QWidget *editor = nullptr;
    switch (field.kind()) {
    case Field_kind::text:
    case Field_kind::decimal:
    case Field_kind::hex:
    case Field_kind::hex32: {
        auto *line = new line_edit_widget(line_edit(field, record, texts), record, parent);
        line->set_accessible_caption(texts.accessible_name);
        if (field.row->rule != Value_rule::none)
            line->follow_rule(field.id, field.offset(), language);
        line->set_editable(!field.row->read_only);
        editor = line;
        break;
    }
    case Field_kind::check:
    case Field_kind::spin:
    case Field_kind::check_spin: {
        auto *check = new check_edit_widget(check_edit(field, record, texts), record, parent);
        check->set_accessible_caption(texts.accessible_name);
        editor = check;
        break;
    }
    case Field_kind::list: {
        auto *list = new combo_widget(combo(field, record, texts, wording), record, parent);
        list->set_accessible_caption(texts.accessible_name);
        editor = list;
        break;
    }
    case Field_kind::scenario:
    case Field_kind::use_switch:
        return nullptr;
    }
    return editor;
}

} // namespace schema_editors
