#include "provision_progress.h"

#include "peer_text.h"
#include "provision_run.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

constexpr int redraw_ms = 250;

// A live line longer than the terminal would wrap, and the redraw would lose count of lines.
int terminal_width(FILE *out)
{
    winsize size{};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col - 1;
    return 79;
}

QString seconds(qint64 ms)
{
    return QStringLiteral("%1 s").arg(double(ms) / 1000.0, 0, 'f', 1);
}

} // namespace

Provision_progress::Provision_progress(Provision_run &run, bool on_terminal, FILE *stream,
                                       QObject *parent)
    : QObject(parent), terminal(on_terminal), out(stream)
{
    connect(&run, &Provision_run::unit_step, this, &Provision_progress::take_step);
    connect(&run, &Provision_run::unit_identified, this,
            [this](const QString &slot, const QString &imei) {
                unit(slot).imei = imei;
                plain(QStringLiteral("%1: IMEI %2").arg(slot, imei));
            });
    connect(&run, &Provision_run::unit_progress, this, [this](const QString &slot, int percent) {
        unit(slot).percent = percent; // shown on the next redraw
    });
    connect(&run, &Provision_run::unit_finished, this, &Provision_progress::take_record);
    connect(&run, &Provision_run::unit_skipped, this,
            [this](const QString &slot, const QString &why, bool done) {
                take_end(slot, done ? End::done_before : End::skipped, why);
            });
    connect(
        &run, &Provision_run::unit_not_started, this,
        [this](const QString &slot, const QString &why) { take_end(slot, End::not_started, why); });
    connect(&run, &Provision_run::unit_note, this,
            [this](const QString &slot, const QString &text) {
                unit(slot);
                plain(QStringLiteral("%1: %2").arg(slot, text));
            });
    if (terminal) {
        connect(&tick, &QTimer::timeout, this, &Provision_progress::redraw);
        tick.start(redraw_ms);
    }
}

Provision_progress::Unit &Provision_progress::unit(const QString &slot)
{
    for (Unit &u : units)
        if (u.slot == slot)
            return u;
    Unit fresh;
    fresh.slot = slot;
    fresh.clock.start();
    units.append(fresh);
    return units.last();
}

void Provision_progress::take_step(const QString &slot, Provision_step step)
{
    Unit &u = unit(slot);
    if (step == Provision_step::connect) { // a new attempt
        if (u.end != End::running)
            u.clock.restart();
        u.end = End::running;
        ++u.attempts;
    }
    u.step = step;
    u.percent = -1;
    plain(u.attempts > 1 && step == Provision_step::connect
              ? QStringLiteral("%1: connect (attempt %2)").arg(slot).arg(u.attempts)
              : QStringLiteral("%1: %2").arg(slot, step_name(step)));
}

void Provision_progress::take_record(const QString &slot, const Provision_record &record)
{
    Unit &u = unit(slot);
    if (!record.imei.isEmpty())
        u.imei = record.imei;
    u.took_ms = record.started.msecsTo(record.finished);
    if (record.ok)
        return take_end(slot, End::ok, QString());
    take_end(slot, End::failed, QStringLiteral("at %1: %2").arg(record.failed_step, record.reason));
}

void Provision_progress::take_end(const QString &slot, End end, const QString &note)
{
    Unit &u = unit(slot);
    u.end = end;
    u.note = note;
    u.percent = -1;
    switch (end) {
    case End::ok:
        return plain(QStringLiteral("%1: ok in %2").arg(slot, seconds(u.took_ms)));
    case End::failed:
        return plain(QStringLiteral("%1: failed %2 (%3)").arg(slot, note, seconds(u.took_ms)));
    case End::skipped:
    case End::done_before:
        return plain(QStringLiteral("%1: skipped: %2").arg(slot, note));
    case End::not_started:
        return plain(QStringLiteral("%1: not started: %2").arg(slot, note));
    case End::running:
        break;
    }
}

// Unit ids, IMEIs and the reasons that quote a unit are the peers' texts: their control
// characters are shown escaped, never sent to the terminal.
void Provision_progress::plain(const QString &line)
{
    if (terminal)
        return redraw();
    std::fprintf(out, "%s\n", peer_text::escaped(line).toLocal8Bit().constData());
    std::fflush(out);
}

QString Provision_progress::live_line(const Unit &u) const
{
    QString state;
    switch (u.end) {
    case End::running:
        state = step_name(u.step);
        if (u.percent >= 0)
            state += QStringLiteral(" %1%").arg(u.percent);
        state += QStringLiteral("  ") + seconds(u.clock.elapsed());
        break;
    case End::ok:
        state = QStringLiteral("ok  ") + seconds(u.took_ms);
        break;
    case End::failed:
        state = QStringLiteral("FAILED %1").arg(u.note);
        break;
    case End::skipped:
    case End::done_before:
        state = QStringLiteral("skipped: %1").arg(u.note);
        break;
    case End::not_started:
        state = QStringLiteral("not started: %1").arg(u.note);
        break;
    }
    return QStringLiteral("%1 %2 %3").arg(u.slot, -12).arg(u.imei, -15).arg(state);
}

// Back up over the lines drawn before and draw every unit's line again.
void Provision_progress::redraw()
{
    if (!terminal)
        return;
    QByteArray screen;
    if (drawn > 0)
        screen += QByteArray("\033[") + QByteArray::number(drawn) + 'A';
    for (const Unit &u : qAsConst(units))
        screen += "\r\033[2K" +
                  peer_text::escaped(live_line(u)).left(terminal_width(out)).toLocal8Bit() + '\n';
    drawn = units.size();
    std::fputs(screen.constData(), out);
    std::fflush(out);
}

void Provision_progress::print_summary(const Summary &summary)
{
    tick.stop();
    redraw();
    int ok = 0, failed = 0, skipped = 0, not_started = 0;
    for (const Unit &u : qAsConst(units)) {
        ok += u.end == End::ok || u.end == End::done_before;
        failed += u.end == End::failed || u.end == End::running;
        skipped += u.end == End::skipped;
        not_started += u.end == End::not_started;
    }
    QString left = QStringLiteral("%1 left to another station").arg(skipped);
    if (!summary.holders.isEmpty())
        left += QStringLiteral(" (%1)").arg(summary.holders.join(QStringLiteral("; ")));
    QString records = summary.store;
    if (summary.not_stored > 0)
        records += QStringLiteral(" (%1 of this run not stored: kept in %2 until the store takes "
                                  "them)")
                       .arg(summary.not_stored)
                       .arg(summary.journal);
    const QString line =
        QStringLiteral("provision: %1 of %2 units provisioned, %3 failed, %4, %5 "
                       "not started; %6; records: %7")
            .arg(ok)
            .arg(units.size())
            .arg(failed)
            .arg(left)
            .arg(not_started)
            .arg(summary.all_ok ? QStringLiteral("all done") : QStringLiteral("NOT all done"),
                 records);
    std::fprintf(out, "%s\n", peer_text::escaped(line).toLocal8Bit().constData());
    std::fflush(out);
}
