#pragma once

#include "state_catalogue.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

#include <cstdint>

class Device_config;
struct Unit_capabilities;

// The unit's live values as text, one page per parameter group the state pages of its type
// show: each parameter the type has, with its id, name and value as the unit reported it,
// "---" for a value not read from the connected unit.
class Live_snapshot
{
    Q_DECLARE_TR_FUNCTIONS(Live_snapshot)
public:
    struct Page {
        int group = 0;
        QString name;  // a file name's part, never from the unit: "navigation"
        QString title; // as the window's tab names it, in the language asked for
        QString text;
    };

    // The groups the state pages of a unit type show, in the pages' order.
    static QVector<int> groups(const Unit_capabilities &caps);
    // Every page of the record's unit type.
    static QVector<Page> pages(Device_config &record, int language);
    static Page page(Device_config &record, int group, int language);

private:
    static QString group_name(int group);
    static QString group_title(int group);
};
