/*
 * Queues answers as jobs of pieces and hands them to the sink from one single-shot timer. Both
 * send() overloads end in pump(), which writes whatever is due and otherwise sleeps until the
 * front job's time; later jobs wait behind it even if already due.
 */
#include "answer_writer.h"

namespace
{

// Long enough for each piece to leave in its own read on the far side of a pty or socket.
constexpr int pause_between_pieces_ms = 1;

} // namespace

Answer_writer::Answer_writer(Sink bytes_sink, QObject *parent)
    : QObject(parent), sink(std::move(bytes_sink))
{
    clock.start();
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &Answer_writer::pump);
}

void Answer_writer::send(const Wire_answer &answer)
{
    if (answer.segments.isEmpty())
        return;
    // The delay counts from this call, not from the end of the job before.
    Job job{clock.elapsed() + answer.delay_ms,
            {},
            answer.pause_ms > 0 ? answer.pause_ms : pause_between_pieces_ms};
    for (const QByteArray &segment : answer.segments) {
        // With a piece size of 4, a 10-byte segment leaves as 4, 4 and 2.
        const int piece = answer.piece_size > 0 ? answer.piece_size : segment.size();
        for (int at = 0; at < segment.size(); at += piece)
            job.pieces.push_back(segment.mid(at, piece));
    }
    jobs.push_back(std::move(job));
    pump();
}

void Answer_writer::send(const QByteArray &bytes)
{
    Wire_answer answer;
    answer.segments.append(bytes);
    send(answer);
}

void Answer_writer::cancel()
{
    jobs.clear();
    timer.stop();
}

void Answer_writer::pump()
{
    while (!jobs.empty()) {
        Job &job = jobs.front();
        const qint64 now = clock.elapsed();
        if (now < job.due_ms) {
            timer.start(int(job.due_ms - now));
            return;
        }
        // Taken out before the sink runs, since pop_front() on jobs ends the life of the job
        // reference.
        const QByteArray piece = job.pieces.front();
        job.pieces.pop_front();
        if (job.pieces.empty())
            jobs.pop_front();
        else
            job.due_ms = now + job.pause_ms;
        sink(piece); // last: the sink may cancel everything
    }
}
