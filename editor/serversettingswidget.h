/*
 * Declares the panel that edits one server's part of a unit's record. The panel holds no copy of
 * the settings: its descriptors point into the record, which must therefore outlive it. Get_data()
 * brings record changes to the screen, and Set_use_pin() carries the switch back.
 */
#pragma once

#include "setting_descriptors.h"

#include <QWidget>

#include <cstdint>

class Device_config;
class QCheckBox;
class QHBoxLayout;
class QVBoxLayout;
class check_edit_widget;
class combo_widget;
class line_edit_widget;

// The settings of one monitoring server: protocol, address, connection period, terminal
// identifier and the server's PIN with its use-PIN switch.
class ServerSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    ServerSettingsWidget(uint8_t server, Device_config &record, QWidget *parent = nullptr);

    uint8_t server() const { return server_index; }
    QCheckBox *use_pin_box() const { return use_pin; }
    line_edit_widget *address_editor() const { return address; }

public slots:
    void Get_data();
    // Connected to the switch's stateChanged; calling it directly writes the record but leaves the
    // check mark as it was.
    void Set_use_pin(int use);

private:
    uint8_t *use_pin_field() const;
    bool stored_use_pin() const;
    // Display only: sets the check mark and the PIN editor's enabled state without writing the
    // record.
    void show_use_pin(bool use);

    const uint8_t server_index;
    Device_config &record;
    combo_descriptor protocol_desc;
    line_edit_descriptor address_desc;
    check_edit_descriptor period_desc;
    check_edit_descriptor terminal_id_desc;
    line_edit_descriptor pin_desc;
    combo_widget *protocol = nullptr;
    line_edit_widget *address = nullptr;
    check_edit_widget *period = nullptr;
    check_edit_widget *terminal_id = nullptr;
    line_edit_widget *pin = nullptr;
    QCheckBox *use_pin = nullptr;
    QHBoxLayout *pin_row = nullptr;
    QVBoxLayout *layout = nullptr;
};
