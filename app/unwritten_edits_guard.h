#pragma once

#include <QObject>

#include <functional>

class QWidget;
class user_dialogs;
struct Outcome;

// Stands before every way the window lets go of the settings it shows (closing, disconnecting,
// choosing another unit, reading the settings again, loading a file): with settings edited and
// not written it asks "Записать / Не записывать / Отмена" first. "Записать" writes, and the
// step goes on only once the unit took the write; "Не записывать" returns the edits to the
// reference and goes on.
class Unwritten_edits_guard : public QObject
{
    Q_OBJECT
public:
    using Count = std::function<int()>;
    using Flag = std::function<bool()>;
    using Dialogs = std::function<user_dialogs &()>;
    using Step = std::function<void()>;
    // Starts the write; false when it was refused before anything was sent.
    using Write = std::function<bool()>;

    Unwritten_edits_guard(QWidget *window, Count changed, Flag connected, Dialogs dialogs,
                          Write write);

    // True: go on now. False: stay; after "Записать", `go_on` runs once the write succeeded.
    bool allow(Step go_on);
    // A write ended: the step waiting for it goes on when the unit took it whole.
    void follow_outcome(const Outcome &outcome);

signals:
    // The edits go back to the reference.
    void discard_wanted();

private:
    QWidget *window;
    Count changed;
    Flag connected;
    Dialogs dialogs;
    Write write;
    Step after_write;
};
