#pragma once

#include <QObject>
#include <QSocketNotifier>

// SIGTERM, SIGINT and SIGHUP end the program cleanly: the handler only writes a byte to a
// socket pair, the event loop does the rest.
class Signal_watch : public QObject
{
    Q_OBJECT
public:
    explicit Signal_watch(QObject *parent = nullptr);
    ~Signal_watch() override;

signals:
    void stop_requested();

private:
    QSocketNotifier *notifier = nullptr;
};
