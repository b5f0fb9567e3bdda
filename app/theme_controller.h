#pragma once

#include "colour_scheme.h"

#include <QObject>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

// "Вид" → "Контрастная тема": the window's colour scheme, chosen in its menu and kept in
// "appearance.ini" in the program's data folder (beside the last connection and the settings
// history), so that the next start opens in it.
class Theme_controller : public QObject
{
    Q_OBJECT
public:
    // Applies the scheme kept in `path` (nothing kept: the standard one).
    Theme_controller(QMainWindow *window, const QString &path = default_path());

    void add_menu(QMenuBar *bar);
    QAction *action() const { return high_contrast; }

    static Colour_scheme::Kind load(const QString &path);
    static bool save(const QString &path, Colour_scheme::Kind kind);
    // "appearance.ini" in the program's data folder.
    static QString default_path();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(bool on);
    void retranslate();

    QMainWindow *window;
    QString path;
    QMenu *menu = nullptr;
    QAction *high_contrast;
};
