#pragma once

#include <QObject>
#include <QStringList>
#include <QTranslator>

#include <cstdint>
#include <functional>

namespace Ui
{
class MainWindow;
}

class Date_time_delegate;
class QLabel;
class QMainWindow;
class Status_line;

// The language the window speaks, chosen in its combo box: our translation and Qt's own, the
// unit clock's date format, the form's texts and the status texts that say what state the link
// is in. What depends on the unit (pages, title) follows language_changed.
class Language_controller : public QObject
{
    Q_OBJECT
public:
    // The status texts that follow the language, in the current one.
    using Idle_texts = std::function<QStringList()>;

    Language_controller(QMainWindow *window, Ui::MainWindow &ui, Status_line *status_line,
                        Idle_texts idle_texts);

    // 0: Russian, 1: English.
    uint8_t language() const { return chosen; }

signals:
    void language_changed(int language); // 0: Russian, 1: English

private:
    void change_language();
    void apply_language_to_qt_and_dates();
    void name_the_list();

    QMainWindow *window;
    Ui::MainWindow &ui;
    Status_line *status_line;
    Idle_texts idle_texts;
    uint8_t chosen = 0;
    QTranslator translator;
    QTranslator qt_translator; // Qt's own Russian texts (standard buttons, file dialogs)
    Date_time_delegate *date_delegate = nullptr; // unit clock readings in the chosen language
    QLabel *caption = nullptr;                   // the list's caption, for screen readers
};
