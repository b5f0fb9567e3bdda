#pragma once

#include "setting_descriptors.h"
#include "setting_rules.h"

#include <QWidget>

#include <optional>

class Device_config;
class QLabel;
class QLineEdit;

// A caption and a one-line editor bound to one field of the record: text, a decimal
// fraction or hexadecimal bytes. The field is written on every edit the user makes, never
// when the widget itself shows the field.
class line_edit_widget : public QWidget
{
    Q_OBJECT
public:
    line_edit_widget(const line_edit_descriptor &descriptor, Device_config &record,
                     QWidget *parent = nullptr);

    void set_editable(bool editable);
    // For an editor without a caption of its own ("Геозона 3: Широта").
    void set_accessible_caption(const QString &caption);
    QLineEdit *editor() const { return edit; }
    // Checks every value against the rule for field `offset` of setting `id` and marks a
    // value that breaks it, with the reason in `language` (0 Russian, 1 English).
    void follow_rule(uint16_t id, uint16_t offset, int language);
    // The rule the shown value breaks; none without a rule to follow.
    setting_rules::Problem problem() const { return shown_problem; }
    QLabel *problem_mark() const { return mark; }
    // What the widget edits, as its page described it (size as the widget uses it).
    const line_edit_descriptor &descriptor() const { return desc; }

public slots:
    void Get_data();
    void Clear();
    void Update_setting();

private:
    QString field_text() const;
    void store_text(const QString &text);
    void store_hex_bytes(const QString &text);
    void show_problem();

    line_edit_descriptor desc;
    Device_config &record;
    QLabel *caption = nullptr;
    QLineEdit *edit = nullptr;
    bool accept_edits = false; // false while the widget sets the editor's text itself

    struct Rule {
        uint16_t id = 0;
        uint16_t offset = 0;
        int language = 0;
    };
    std::optional<Rule> rule;
    QLabel *mark = nullptr; // shown beside the editor while its value breaks the rule
    setting_rules::Problem shown_problem = setting_rules::Problem::none;
};
