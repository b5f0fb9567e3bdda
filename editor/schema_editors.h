#pragma once

#include "check_edit_widget.h"
#include "combo_widget.h"
#include "line_edit_widget.h"
#include "setting_descriptors.h"
#include "settings_schema.h"

class Device_config;
class QWidget;

// The bound editor of a settings schema field: what kind of widget, its caption, tooltip,
// range or list entries, mask and pattern, the bytes it edits, its name for screen readers and
// the value rule it follows. Page builders only place what these make. Texts are in the
// window's wording (text_language::as_installed).
namespace schema_editors
{

// A line_edit_widget, check_edit_widget or combo_widget for `field`, named and following its
// rule; nullptr for a field without an editor of these kinds (a scenario's condition, a use-PIN
// switch). `language` (0 Russian, 1 English) is the rules' reasons'.
QWidget *make(const Schema_field &field, Device_config &record, int language, QWidget *parent);

// Refreshes `editor` (one make() made) from the record on every update_set_views() of `source`.
template <typename Source> void refresh_on(Source *source, QWidget *editor)
{
    if (auto *line = qobject_cast<line_edit_widget *>(editor))
        QObject::connect(source, &Source::update_set_views, line, &line_edit_widget::Get_data);
    else if (auto *check = qobject_cast<check_edit_widget *>(editor))
        QObject::connect(source, &Source::update_set_views, check, &check_edit_widget::Get_data);
    else if (auto *list = qobject_cast<combo_widget *>(editor))
        QObject::connect(source, &Source::update_set_views, list, &combo_widget::Get_data);
}

} // namespace schema_editors
