#pragma once

// The CAN processor update's cases, one table that every front end (the window, the command
// line, a provisioning run) runs against the unit and CAN-LOG stand-ins: how the processor's
// percentage moves after the upload, or what the service or the unit does instead, and how
// the update ends.
#include "can_update_outcome.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtTest>

struct Can_round_trip_case {
    const char *name;
    QStringList unit;   // lines to the unit stand-in; "@ID " stands for the unit's prefix
    QStringList canlog; // lines to the CAN-LOG stand-in
    Can_update_result result;
    QString text;      // the outcome's words (the window's status bar, a provisioning record)
    QStringList shown; // the percentages the command line prints, one per change
};

inline const QVector<Can_round_trip_case> &can_round_trip_cases()
{
    using R = Can_update_result;
    static const QString finished = QStringLiteral("Обновление ПО CAN-процессора завершено");
    static const QVector<Can_round_trip_case> cases = {
        {"0, 37.4, 88, 100",
         {"@ID set-param 2999 0", "@ID can-progress 0,37.4,88,100"},
         {},
         R::done,
         finished,
         {"0%", "37%", "88%", "100%"}},
        {"0, 100",
         {"@ID set-param 2999 0", "@ID can-progress 0,100"},
         {},
         R::done,
         finished,
         {"0%", "100%"}},
        {"0, 50, 100",
         {"@ID set-param 2999 0", "@ID can-progress 0,50,100"},
         {},
         R::done,
         finished,
         {"0%", "50%", "100%"}},
        {"100 before, 20, 100",
         {"@ID set-param 2999 100", "@ID can-progress 20,100"},
         {},
         R::done,
         finished,
         {"20%", "100%"}},
        {"0, 88: stands still",
         {"@ID set-param 2999 0", "@ID can-progress 0,88"},
         {},
         R::no_progress,
         QStringLiteral("CAN-процессор не сообщает о ходе обновления"),
         {"0%", "88%"}},
        {"100 before, 100: what an earlier update left",
         {"@ID set-param 2999 100", "@ID can-progress 100"},
         {},
         R::stale,
         QStringLiteral("CAN-процессор показывает 100 % прошлого обновления: принял ли он новое "
                        "ПО, неизвестно"),
         {"100%"}},
        {"no update for the processor",
         {},
         {"fault empty-list"},
         R::fetch_failed,
         QStringLiteral("Для данного процессора обновления отсутствуют"),
         {}},
        {"the service opens no session",
         {},
         {"fault no-session"},
         R::fetch_failed,
         QStringLiteral("Сервер CAN-LOG не открыл сеанс: неправильный логин или пароль CAN-LOG "
                        "либо неизвестный серверу ID CAN-процессора"),
         {}},
        {"the unit refuses the upload",
         {"fault upload 2"},
         {},
         R::upload_failed,
         QStringLiteral("Ошибка передачи ПО на устройство"),
         {}},
    };
    return cases;
}

// One row per case, each carrying its index into the table.
inline void add_can_round_trip_rows()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < can_round_trip_cases().size(); ++i)
        QTest::newRow(can_round_trip_cases()[i].name) << i;
}

// The case's unit lines for the unit whose commands start with `prefix` ("@4001 ", or nothing
// for the only unit behind a pty).
inline QStringList can_round_trip_unit_lines(const Can_round_trip_case &row, const QString &prefix)
{
    QStringList lines;
    for (const QString &line : row.unit)
        lines << QString(line).replace(QStringLiteral("@ID "), prefix);
    return lines;
}

// Short bounds for the processor's watch, for tests: a read every 100 ms, standing still
// 1.5 s ends it.
constexpr int can_test_poll_ms = 100;
constexpr int can_test_stall_ms = 1500;
