#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class Device_config;
class QLabel;
class QVBoxLayout;

// Above the settings pages while they hold no settings of the unit (nothing read or loaded, or
// another unit type's): says so, and how to get them, so that defaults are never taken for
// the unit's values. New settings made for a unit type are named as such: they belong to no
// unit.
class Unread_settings_notice : public QObject
{
    Q_OBJECT
public:
    // The notice goes at `position` of `layout` (above the pages).
    Unread_settings_notice(QVBoxLayout *layout, int position, Device_config &record);

    // Shows or hides the notice as the record now stands.
    void follow_record();
    // The pages hold new settings made for `unit_type` (0: they do not any more).
    void show_new_settings(uint8_t unit_type);
    // A unit is connected: new settings kept beside it are not its own.
    void set_unit_present(bool present);
    bool shown() const;

    // What to do when the settings have not been read: added after a refusal to write or save.
    static QString what_to_do();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void name();
    void colour();

    QLabel *label;
    Device_config &record;
    uint8_t new_settings_type = 0;
    bool unit_present = false;
};
