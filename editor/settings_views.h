#pragma once

#include <QObject>

// The settings pages' side of the main window: one signal refreshes every bound widget from
// the record; the request signals are the pages' buttons asking the window for a mode or a
// flow. The window owns one and forwards its own update_set_views() to it.
class Settings_views : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void update_set_views();
    void add_key_requested();
    void add_temp_sensor_requested();
    void can_update_requested();
};
