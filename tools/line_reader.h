#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

// Control lines from standard input, one signal per line; `finished` when the input ends.
class Line_reader : public QObject
{
    Q_OBJECT
public:
    explicit Line_reader(QObject *parent = nullptr);

signals:
    void line_read(const QString &line);
    void finished();

private:
    void read_input();

    QSocketNotifier notifier;
    QByteArray buffer;
};
