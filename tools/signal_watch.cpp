/*
 * Brings process signals into the Qt event loop through a socket pair held at file level, because
 * a signal handler receives no object pointer. The handler writes to end 0, and the notifier on
 * end 1 reads the byte and emits stop_requested.
 */
#include "signal_watch.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

int signal_pipe[2] = {-1, -1};

void on_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[0], &byte, 1);
}

} // namespace

Signal_watch::Signal_watch(QObject *parent) : QObject(parent)
{
    // Without the pair no handler is installed, so the signals keep the effect they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0)
        return;
    notifier = new QSocketNotifier(signal_pipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signal_pipe[1], &byte, 1);
        emit stop_requested();
    });
    struct sigaction action {
    };
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal_number, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN); // a vanished peer shows up as a failed write instead
}

Signal_watch::~Signal_watch()
{
    // The default actions come back before the descriptors close, so a late signal cannot make the
    // handler write to a closed one.
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        ::signal(signal_number, SIG_DFL);
    ::close(signal_pipe[0]);
    ::close(signal_pipe[1]);
}
