/*
 * Models a unit coming and going by creating a new pseudo-terminal link for each arrival and
 * discarding it on departure. Plugging in also points the symbolic link at the new terminal, and
 * unplugging removes it. Two events of the link lead to a timed return: a firmware update and a
 * link dropped by a fault. Since a test may plug or unplug the unit while such a timer runs, each
 * plug and unplug advances a generation number, and a return acts only if the number is still the
 * one it saw when scheduled.
 */
#include "pty_slot.h"

#include "pty_link.h"
#include "trace.h"

#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The unit's last answer before it restarts must get out first.
constexpr int restart_after_answer_ms = 300;
// A link that drops comes back like a cable plugged in again.
constexpr int return_after_drop_ms = 50;

// Only a link of ours (or nothing) is ever replaced at the slot's path.
bool replaceable(const QString &path)
{
    struct stat status {
    };
    // lstat looks at the link itself, so a link whose terminal is already gone still counts as a
    // link; a path that cannot be examined counts as free.
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0 || S_ISLNK(status.st_mode);
}

} // namespace

Pty_slot::Pty_slot(Hosted_unit &unit, Fault_plan &fault_plan, const QString &link, QObject *parent)
    : QObject(parent), hosted(unit), faults(fault_plan), link_path(link)
{
}

Pty_slot::~Pty_slot()
{
    delete pty;
    if (!link_path.isEmpty())
        ::unlink(QFile::encodeName(link_path).constData());
}

bool Pty_slot::plug(QString *why)
{
    if (pty)
        return true;
    if (!link_path.isEmpty() && !replaceable(link_path)) {
        *why = QStringLiteral("%1 exists and is not a symbolic link").arg(link_path);
        return false;
    }
    ++generation;
    hosted.away = false;
    pty = new Pty_link(*hosted.unit, faults);
    connect(pty, &Pty_link::restarting, this, [this] {
        // With stays set the unit keeps its link and its state, and nothing is scheduled.
        if (!hosted.update_return.stays)
            QTimer::singleShot(restart_after_answer_ms, this, &Pty_slot::restart_after_update);
    });
    connect(pty, &Pty_link::dropped, this, [this] {
        // Unplugging comes first: it advances the generation that return_after then records.
        unplug();
        return_after(return_after_drop_ms);
    });
    // The terminal must be open before the link is made, since its path is the link's target. If
    // either step fails the slot is left unplugged, though the generation has moved on and away is
    // already false.
    if (!pty->open(why) || !update_link(why)) {
        delete pty;
        pty = nullptr;
        return false;
    }
    Trace::note(QStringLiteral("unit plugged in at %1").arg(slave_path()));
    return true;
}

void Pty_slot::unplug()
{
    ++generation;
    hosted.away = true;
    if (!link_path.isEmpty())
        ::unlink(QFile::encodeName(link_path).constData());
    if (!pty)
        return;
    Trace::note(QStringLiteral("unit unplugged from %1").arg(pty->slave_path()));
    pty->hang_up();
    pty->deleteLater(); // this may run inside one of its own signals
    pty = nullptr;
}

QString Pty_slot::slave_path() const
{
    return pty ? pty->slave_path() : QString();
}

void Pty_slot::hang_up()
{
    if (pty)
        pty->hang_up();
}

void Pty_slot::restart_after_update()
{
    unplug();
    if (hosted.update_return.never) {
        Trace::note(QStringLiteral("the unit does not come back after its update"));
        return;
    }
    // Taken after unplug() has advanced it. If the unit was plugged in as generation 1, unplugging
    // makes it 2 and 2 is kept; a plug by hand during the wait makes it 3, and the timer then does
    // nothing.
    const int plugged_in = generation;
    QTimer::singleShot(hosted.update_return.after_ms, this, [this, plugged_in] {
        if (plugged_in != generation)
            return;
        // The new firmware text and the reset settings are in place before the terminal exists, so
        // the first request already sees them.
        hosted.unit->return_from_update(hosted.update_return.firmware, hosted.update_return.reset);
        QString why;
        if (!plug(&why))
            Trace::warning(QStringLiteral("the unit cannot come back: %1").arg(why));
    });
}

void Pty_slot::return_after(int ms)
{
    const int unplugged = generation;
    QTimer::singleShot(ms, this, [this, unplugged] {
        QString why;
        if (unplugged == generation && !plug(&why))
            Trace::warning(QStringLiteral("the unit cannot come back: %1").arg(why));
    });
}

// Replaces the link in one step, so that whoever watches the path never sees it half made.
bool Pty_slot::update_link(QString *why)
{
    if (link_path.isEmpty())
        return true;
    const QByteArray target = QFile::encodeName(pty->slave_path());
    const QByteArray link = QFile::encodeName(link_path);
    // The temporary name lies in the same directory, as rename cannot cross file systems. A
    // leftover of that name is removed first, because symlink refuses an existing path.
    const QByteArray fresh = link + ".new";
    ::unlink(fresh.constData());
    if (::symlink(target.constData(), fresh.constData()) != 0 ||
        ::rename(fresh.constData(), link.constData()) != 0) {
        *why = QStringLiteral("cannot link %1: %2")
                   .arg(link_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}
