#pragma once

#include <QWidget>

#include <cstdint>

class Device_config;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QStandardItemModel;

// The condition part of one scenario (setting own_setting::scenario, element `scenario
// index`): up to two state parameters, each with a condition and a comparison value, joined
// by "И".
//
// What the unit holds is never rewritten behind the user's back: loading an element only shows
// it, a parameter id or condition code that the lists do not offer is shown as an extra entry
// and kept, and a comparison value is written back with its stored bits until the user changes
// it. Only a change the user makes writes the element's Scenario_conditions.
class scenario_widget : public QWidget
{
    Q_OBJECT
public:
    // `sensor_list` is the list of parameters offered for this unit type and language (see
    // new_sensor_list); the page shares one among all its scenarios. Without one the widget
    // builds its own.
    scenario_widget(int language, int32_t scenario_index, Device_config &record,
                    QWidget *parent = nullptr, QStandardItemModel *sensor_list = nullptr);

    // The separator, parameter 11, then every supported parameter from catalogue position 12
    // on, named in `language` (0 Russian, otherwise English); each entry's data is the id.
    static QStandardItemModel *new_sensor_list(Device_config &record, int language,
                                               QObject *parent);

    int32_t index() const { return scenario_index; }
    // "Сценарий 3: Условие": names the condition part as a whole.
    QString condition_caption() const { return accessible(tr("Условие")); }

public slots:
    void Get_data();
    void Update_setting();
    void update_events1();
    void update_events2();
    void update_and_case();
    void update_values1();
    void update_values2();

private:
    // The widgets of one condition: side 0 is the first, side 1 the second.
    struct Condition_side {
        QComboBox *sensor = nullptr;    // entries carry a parameter id
        QComboBox *condition = nullptr; // entries carry a condition code
        QDoubleSpinBox *value = nullptr;
        uint32_t stored_value_bits = 0; // the comparison value as the element holds it
        double shown_value = 0;         // what the editor showed for it
    };

    void create_widgets();
    void build_layout();
    void connect_notifications();
    Condition_side &side(int number) { return number == 0 ? first : second; }

    void update_events(int number);
    void refill_conditions(int number);
    void update_value_editor(int number);
    void select_sensor(int number, uint16_t param_id);
    void select_condition(int number, uint8_t code);
    void show_value(int number, uint32_t bits);
    uint32_t value_bits(int number);
    uint16_t current_param(int number) const;
    uint8_t current_code(int number) const;
    QString accessible(const QString &caption) const;
    static QString condition_name(uint8_t code);

    Condition_side first;
    Condition_side second;
    QCheckBox *and_box = nullptr;
    const int32_t scenario_index;

    Device_config &record;
    const int language;
    QStandardItemModel *sensor_list; // shared by the page, or owned by this widget
    bool loading = false;            // Get_data is showing the element: nothing is written
};
