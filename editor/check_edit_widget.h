#pragma once

#include "setting_descriptors.h"

#include <QWidget>

#include <cstdint>

class Device_config;
class QCheckBox;
class QLabel;
class QSpinBox;

// An on/off switch, an integer, or an integer that can be switched off (unchecked stores 0),
// bound to one field of the record.
class check_edit_widget : public QWidget
{
    Q_OBJECT
public:
    check_edit_widget(const check_edit_descriptor &descriptor, Device_config &record,
                      QWidget *parent = nullptr);

    // For a widget without a caption of its own ("Геозона 3: Радиус").
    void set_accessible_caption(const QString &caption);
    QCheckBox *check_box() const { return check; }
    QSpinBox *spin_box() const { return spin; }
    QLabel *caption_label() const { return caption; } // nullptr without a caption
    const check_edit_descriptor &descriptor() const { return desc; }
    // The caption a screen reader announces for the widget.
    QString accessible_caption() const;

public slots:
    void Get_data();
    void Set_checked(int checked);
    void Update_setting(int val);

private:
    int64_t field_value() const;
    bool writable() const;
    void write_field(int64_t val);
    int64_t value_in_range(int64_t stored) const;

    check_edit_descriptor desc;
    Device_config &record;
    QCheckBox *check = nullptr;
    QLabel *caption = nullptr;
    QSpinBox *spin = nullptr;
    QString caption_override;
    int32_t last_value = 0;
    bool showing = false; // true while the widget shows the field: nothing is written then
};
