#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Device_config;
class QMainWindow;
class QPlainTextEdit;
class QTextCodec;
class user_dialogs;

// The unit's LOG on the diagnostics page: asks for it, puts the pieces the unit sends (last
// part first) together in file order in the view, and saves the view to a file.
class Log_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;
    using Connected = std::function<bool()>;

    Log_controller(QMainWindow *window, QPlainTextEdit *view, Device_config &record,
                   Dialogs dialogs, Connected connected);

    // "Получить LOG": the new LOG goes after whatever the view shows already.
    void start_download();
    // One piece of the LOG as the unit sent it (Windows-1251).
    void take_piece(const QByteArray &piece);
    void save_to_file();
    // What the view shows of the LOGs read; nothing while none was read.
    std::optional<QString> log_text() const;

signals:
    void download_log();

private:
    void show_file_error(const QString &text);

    QMainWindow *window;
    QPlainTextEdit *view;
    Device_config &record;
    Dialogs dialogs;
    Connected connected;
    QTextCodec *cp1251_codec;
    int log_insert_position = 0;          // where the LOG being downloaded starts in the view
    bool log_head_starts_with_lf = false; // its earliest piece shown so far begins with "\n"
};
