#pragma once

#include "setting_descriptors.h"

#include <QWidget>

#include <cstdint>

class Device_config;
class QComboBox;
class QLabel;

// A caption and a drop-down list bound to one field of the record, which stores the index
// of the chosen entry.
class combo_widget : public QWidget
{
    Q_OBJECT
public:
    combo_widget(const combo_descriptor &descriptor, Device_config &record,
                 QWidget *parent = nullptr);

    void set_accessible_caption(const QString &caption);
    QComboBox *list() const { return box; }
    const combo_descriptor &descriptor() const { return desc; }

public slots:
    void Get_data();
    void Update_setting();

private:
    int64_t field_value() const;

    combo_descriptor desc;
    Device_config &record;
    QLabel *caption = nullptr;
    QComboBox *box = nullptr;
    bool showing = false; // true while the widget shows the field: nothing is written then
};
