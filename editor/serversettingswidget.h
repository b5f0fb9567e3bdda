#pragma once

#include <QList>
#include <QWidget>

#include <cstdint>

class Device_config;
class QCheckBox;
class QHBoxLayout;
class QVBoxLayout;
class line_edit_widget;

// The settings of one monitoring server, as the settings schema lists them: protocol, address,
// connection period, terminal identifier, and the server's PIN with its use-PIN switch beside
// it. `language` (0 Russian, 1 English) is that of the reasons a rule gives.
class ServerSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    ServerSettingsWidget(uint8_t server, Device_config &record, QWidget *parent = nullptr,
                         int language = 0);

    uint8_t server() const { return server_index; }
    QCheckBox *use_pin_box() const { return use_pin; }
    line_edit_widget *address_editor() const { return address; }

public slots:
    void Get_data();
    // Connected to the switch's stateChanged; calling it directly writes the record but leaves the
    // check mark as it was.
    void Set_use_pin(int use);

private:
    bool stored_use_pin() const;
    void show_use_pin(bool use);

    const uint8_t server_index;
    Device_config &record;
    QList<QWidget *> editors; // the bound editors, in the schema's order
    line_edit_widget *address = nullptr;
    QWidget *pin = nullptr; // the editor the use-PIN switch enables
    uint8_t *use_pin_field = nullptr;
    QCheckBox *use_pin = nullptr;
    QHBoxLayout *pin_row = nullptr;
    QVBoxLayout *layout = nullptr;
};
