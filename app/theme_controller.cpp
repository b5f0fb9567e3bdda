/*
 * Applies the colour scheme the user chose and remembers it in an INI file. The constructor loads
 * the stored kind, applies it and sets the checkable action to match; from then on each toggle
 * goes through choose(), which applies the new kind and saves it. The menu is optional: it exists
 * only after add_menu(), which also starts the watch for language changes.
 */
#include "theme_controller.h"

#include "program_settings.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>

namespace
{

const QString scheme_key = QStringLiteral("window/colour_scheme");
const QString high_contrast_name = QStringLiteral("high-contrast");

} // namespace

Theme_controller::Theme_controller(QMainWindow *window_, const QString &path_)
    : QObject(window_), window(window_), path(path_), high_contrast(new QAction(this))
{
    high_contrast->setObjectName(QStringLiteral("HighContrastAction"));
    high_contrast->setCheckable(true);
    const Colour_scheme::Kind kept = load(path);
    high_contrast->setChecked(kept == Colour_scheme::Kind::high_contrast);
    // Applied only when it differs from the scheme already in force.
    if (kept != Colour_scheme::instance().kind())
        Colour_scheme::instance().apply(kept);
    // Connected after setChecked() above; the other way round, restoring a stored high-contrast
    // choice would run choose() and write the file again.
    connect(high_contrast, &QAction::toggled, this, &Theme_controller::choose);
    retranslate();
}

void Theme_controller::add_menu(QMenuBar *bar)
{
    menu = bar->addMenu(QString());
    menu->setObjectName(QStringLiteral("ViewMenu"));
    menu->addAction(high_contrast);
    window->installEventFilter(this);
    retranslate();
}

void Theme_controller::choose(bool on)
{
    const Colour_scheme::Kind kind =
        on ? Colour_scheme::Kind::high_contrast : Colour_scheme::Kind::standard;
    Colour_scheme::instance().apply(kind);
    save(path, kind); // a folder that cannot be written only loses the choice for next time
}

Colour_scheme::Kind Theme_controller::load(const QString &path)
{
    const QSettings ini(path, QSettings::IniFormat);
    // A missing file, a missing key or an unknown name all read as the standard scheme.
    return ini.value(scheme_key).toString() == high_contrast_name
               ? Colour_scheme::Kind::high_contrast
               : Colour_scheme::Kind::standard;
}

bool Theme_controller::save(const QString &path, Colour_scheme::Kind kind)
{
    // mkpath() also succeeds when the folder already exists, so this stops only where it cannot be
    // created.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(scheme_key, kind == Colour_scheme::Kind::high_contrast ? high_contrast_name
                                                                        : QStringLiteral("standard"));
    // QSettings would otherwise write later; syncing now lets the status below tell whether this
    // write worked.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString Theme_controller::default_path()
{
    return QDir(Program_settings::instance().data_folder())
        .filePath(QStringLiteral("appearance.ini"));
}

void Theme_controller::retranslate()
{
    // The constructor calls this before there is a menu.
    if (menu)
        menu->setTitle(tr("Вид"));
    high_contrast->setText(tr("Контрастная тема"));
}

bool Theme_controller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}
