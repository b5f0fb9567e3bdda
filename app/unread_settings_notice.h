#pragma once

#include <QObject>
#include <QString>

class Device_config;
class QLabel;
class QVBoxLayout;

// Above the settings pages while they hold no settings of the unit (nothing read or loaded, or
// another unit type's): says so, and how to get them, so that defaults are never taken for
// the unit's values.
class Unread_settings_notice : public QObject
{
    Q_OBJECT
public:
    // The notice goes at `position` of `layout` (above the pages).
    Unread_settings_notice(QVBoxLayout *layout, int position, Device_config &record);

    // Shows or hides the notice as the record now stands.
    void follow_record();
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
};
