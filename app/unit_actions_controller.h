#pragma once

#include <QObject>

#include <functional>

class Connection_controller;
class QMainWindow;
class user_dialogs;

// What the window asks of a connected unit beyond its settings: a firmware upload (the file is
// checked and the user asked before anything is sent) and learning new 1-Wire keys or
// temperature sensors while a message box is open.
class Unit_actions_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;

    Unit_actions_controller(QMainWindow *window, Connection_controller *connection,
                            Dialogs dialogs);

    void update_firmware();
    void add_key() { add_one_wire_devices(true); }
    void add_temp_sensor() { add_one_wire_devices(false); }

signals:
    // The unit has learnt what it was shown: the settings pages show the record again.
    void devices_added();

private:
    void add_one_wire_devices(bool keys);

    QMainWindow *window;
    Connection_controller *connection;
    Dialogs dialogs;
};
