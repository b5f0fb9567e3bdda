#pragma once

#include <QtGlobal>

class MainWindow;
class connection_window;

// Connects the main window to the relay stand-in as a technician does: the window's connect
// button, then in the connection window the TCP choice, the loopback address, the stand-in's
// port and its own connect button. Every window test over the relay starts this way. What a
// test then waits for (the link, the unit's type, the rebuilt pages) is its own, so the waits
// stay with the tests, built from the checks below.
class Relay_window_connection
{
public:
    explicit Relay_window_connection(MainWindow &main_window) : window(main_window) {}

    // Clicks the window's connect button; the connection window, or null when none opened.
    connection_window *open_dialog();
    // Chooses the relay at 127.0.0.1:`port` in the connection window.
    static void choose_relay(connection_window &dialog, quint16 port);
    // Clicks the connection window's connect button.
    static void confirm(connection_window &dialog);
    // What start() requires of the connection window before it goes on.
    enum class Dialog_check { opened, shown };
    // All three steps; false when no connection window opened (or, with `shown`, when it is
    // not visible).
    bool start(quint16 port, Dialog_check check = Dialog_check::opened);

    // The window's connect button offers to disconnect: the link is up.
    bool link_up() const;
    // The unit type the worker has read into the shared record (0 until it has).
    static int unit_type();
    // The shared record holds the unit's capabilities (they set its SIM count).
    static bool capabilities_known();

private:
    MainWindow &window;
};
