// Not a test: drives the window against a relay stand-in hosting a unit of type 41 and saves a
// picture of every page and dialog, in Russian and in English, for a person to look at.
// Usage: app_screenshots <output folder>
//            [--state-1366 | --edits | --history-firmware | --production | --fleet |
//             --support | --new-settings]
// With --state-1366 only the state tabs of units of types 36, 40, 41 and 45 are pictured, in a
// window as wide as a 1366×768 screen leaves it; --edits the settings search, changed settings
// and the unwritten-edits question; --history-firmware the settings history and a firmware
// update's outcome, its wait with Cancel and a unit back with the version it had;
// --production only the production view (before a recipe, a recipe refused, eight slots of
// unit stand-ins on pseudo-terminals during a run and after it, a failed unit's record); --fleet the fleet view
// while a worker runs a campaign on sleeping relay units, after it, and a unit's history;
// --support the support bundle's preview and the high-contrast scheme, in a window of 1366×768;
// --new-settings new settings of type 41 without a unit (the type asked, the pages, an edit) and
// the comparison when a unit of that type connects, in a window of 1366×768.
#include "changed_settings_controller.h"
#include "check_edit_widget.h"
#include "connection_controller.h"
#include "connection_window.h"
#include "firmware_update_controller.h"
#include "firmware_wait_panel.h"
#include "fleet_controller.h"
#include "fleet_history_dialog.h"
#include "fleet_store.h"
#include "fleet_worker.h"
#include "line_edit_widget.h"
#include "mainwindow.h"
#include "new_settings_controller.h"
#include "named_child.h"
#include "page_set_controller.h"
#include "production_controller.h"
#include "production_tile.h"
#include "program_settings.h"
#include "relay_window_connection.h"
#include "scripted_dialogs.h"
#include "select_device_dialog.h"
#include "settings_files_controller.h"
#include "settings_history_controller.h"
#include "settings_history_dialog.h"
#include "settings_search_controller.h"
#include "simulator_process.h"
#include "support_bundle_controller.h"
#include "support_bundle_dialog.h"
#include "theme_controller.h"
#include "unit_actions_controller.h"
#include "unit_capabilities.h"
#include "unwritten_edits_question.h"
#include "usb_handler.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

// Set by main from the first argument before the first picture; save() takes the path of each
// picture from it.
QDir output;

// Writes what the widget shows now as a PNG called `name` and prints its path. A picture that
// cannot be written ends the program through qFatal, so a run that reaches its end has written
// each picture it was asked for.
void save(QWidget *widget, const QString &name)
{
    // Pending layout, show and paint events run first; without them the grab could show the widget
    // as it was before the caller's last change.
    QCoreApplication::processEvents();
    const QString path = output.filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path))
        qFatal("cannot write %s", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
}

// A firmware file of `size` bytes in `folder`, for the update's file dialog to answer with.
QString firmware_file(const QTemporaryDir &folder, const QString &name, int size)
{
    QFile firmware(folder.filePath(name));
    if (!firmware.open(QIODevice::WriteOnly) || firmware.write(QByteArray(size, 'f')) != size)
        qFatal("cannot write the firmware file");
    return firmware.fileName();
}

// Two state updates: the current tab's group has been read at least once after the switch.
void wait_for_state(MainWindow &window)
{
    // The spy counts only from here, so earlier updates do not help. One update is not enough: it
    // may come from a read that was already under way when the tab changed. Each wait may take 5
    // s, and the program ends if there is no connected unit to deliver updates.
    QSignalSpy updates(window.page_set(), &Page_set_controller::state_upd);
    for (int i = 0; i < 2; ++i)
        if (!updates.wait(5000))
            qFatal("no state update");
    // Keeps the event loop running a little longer, so that work queued by the update is done
    // before the caller takes its picture.
    QTest::qWait(50);
}

// Needs a connected unit, since wait_for_state() ends the program without one. Called once per
// language with the window already switched; `language` only becomes the start of the file names.
// It leaves the window on the state page with its first tab chosen, so both passes start alike.
void capture_pages(MainWindow &window, const QString &language)
{
    child<QCommandLinkButton>(&window, "SystemState")->click();
    auto *tabs = child<QTabWidget>(&window, "sysStateTabs");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        wait_for_state(window);
        // The tab number counts from 1 and is padded to two digits: i = 0 in Russian gives
        // ru_state_01, and the files sort in tab order.
        save(&window,
             QStringLiteral("%1_state_%2").arg(language).arg(i + 1, 2, 10, QLatin1Char('0')));
    }
    tabs->setCurrentIndex(0);

    child<QCommandLinkButton>(&window, "SystemSettings")->click();
    save(&window, language + QStringLiteral("_settings"));

    child<QCommandLinkButton>(&window, "SystemDiag")->click();
    child<QPushButton>(&window, "ClearLOGOutput")->click();
    child<QPushButton>(&window, "GetLOG")->click();
    // Waits for a status text containing LOG, in at most 20 rounds of up to a second. The text is
    // checked before each wait, so a message set during the clicks above is not missed, and any
    // message change ends a round early. Running out of rounds is not fatal: the page is pictured
    // as it is then.
    QSignalSpy finished(window.statusBar(), &QStatusBar::messageChanged);
    for (int i = 0; i < 20 && !window.statusBar()->currentMessage().contains("LOG"); ++i)
        finished.wait(1000);
    QTest::qWait(300);
    save(&window, language + QStringLiteral("_diagnostics"));

    // The entries are written here and do not come from the relay. The dialog is shown without a
    // modal loop, so nothing has to answer it, and it goes away when the function returns.
    select_device_dialog chooser({"4101: Demo unit 41", "4102: Loader 12", "4103: Bus 7"});
    chooser.show();
    save(&chooser, language + QStringLiteral("_select_device"));
    child<QCommandLinkButton>(&window, "SystemState")->click();
}

// Scripted answers, except that questions, reports and the PIN dialog are the real ones, so
// that they can be pictured.
class real_questions : public scripted_dialogs
{
public:
    using scripted_dialogs::scripted_dialogs;
    bool question(QWidget *parent, const QString &title, const QString &text) override
    {
        return user_dialogs::question(parent, title, text);
    }
    void report(QWidget *parent, const QString &title, const QString &text,
                const QString &details) override
    {
        user_dialogs::report(parent, title, text, details);
    }
    std::optional<QString> ask_pin(QWidget *parent, const QString &notice) override
    {
        return user_dialogs::ask_pin(parent, notice);
    }
};

// Pictures the next modal dialog once it is shown, lets `act` work on it, then closes it
// without accepting (No, Cancel).
void capture_next_modal(const QString &name, const std::function<void(QWidget *)> &act = {})
{
    // Call this before the code that opens the dialog, because a modal dialog holds its caller
    // until it is closed. The timer keeps ticking inside the dialog's own event loop, looks for a
    // modal widget every 50 ms and serves one dialog only. It has no parent and disposes of
    // itself.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before save(), which processes events: a timer still running could fire there
        // and handle the same dialog a second time. The deletion is deferred because this code is
        // running from the timer's own signal.
        poll->stop();
        poll->deleteLater();
        save(modal, name);
        if (act) {
            // With `act` there are two pictures of one dialog: ru_pin_refused before it and
            // ru_pin_refused_after once it has run.
            act(modal);
            save(modal, name + QStringLiteral("_after"));
        }
        // Called by name because the pointer is a plain QWidget while reject is a slot of QDialog.
        // Queued, so the dialog closes only after this handler has returned.
        QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    poll->start(50);
}

// The questions before irreversible actions and the PIN dialog, each answered No or Cancel.
void capture_questions(MainWindow &window, scripted_dialogs::Shared &script,
                       const QString &language)
{
    window.set_user_dialogs(std::make_unique<real_questions>(script));
    capture_next_modal(language + QStringLiteral("_confirm_factory_reset"));
    auto *system = child<QTreeView>(&window, "StateSysView");
    for (QAbstractButton *button : system->findChildren<QAbstractButton *>())
        if (button->text() == MainWindow::tr("Сброс к заводским настройкам"))
            button->click();

    QTemporaryDir folder;
    script.file_name = firmware_file(folder, QStringLiteral("zorv_41_v3.1.zbf"), 123456);
    capture_next_modal(language + QStringLiteral("_confirm_firmware"));
    window.unit_actions()->update_firmware();

    capture_next_modal(language + QStringLiteral("_pin_refused"), [](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        QTest::keyClicks(edit, QStringLiteral("12ab"));
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->isDefault())
                button->click();
    });
    window.connection()->ask_pin();
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
}

// Every settings tab, after reading the unit's settings.
void capture_settings_tabs(MainWindow &window, const QString &prefix)
{
    // The caller must have read the unit's settings before this. No state updates are awaited
    // between tabs, unlike on the state page: the values are already in the window, and save()
    // lets the page repaint.
    child<QCommandLinkButton>(&window, "SystemSettings")->click();
    auto *tabs = child<QTabWidget>(&window, "sysSettingsTabs");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        save(&window, QStringLiteral("%1_%2").arg(prefix).arg(i + 1, 2, 10, QLatin1Char('0')));
    }
    tabs->setCurrentIndex(0);
}

// Connects to one unit of the relay, reads its settings and takes its settings tabs in
// Russian and in English.
void capture_unit_settings(MainWindow &window, scripted_dialogs::Shared &script,
                           const Simulator_process &simulator, const QString &device, int unit_type)
{
    script.device_answer = device;
    if (!Relay_window_connection(window).start(simulator.relay_port()))
        qFatal("no connection window");
    if (!QTest::qWaitFor([&] { return window.connection()->session()->is_open(); }, 20000))
        qFatal("not connected: %s", qPrintable(window.statusBar()->currentMessage()));
    QSignalSpy refreshed(window.settings_files(), &Settings_files_controller::update_set_views);
    QTest::qWait(500); // the unit's type arrives and the pages are rebuilt for it
    child<QCommandLinkButton>(&window, "DownloadSettings")->click();
    if (!refreshed.wait(20000))
        qFatal("no settings from %s", qPrintable(device));

    auto *language = child<QComboBox>(&window, "LanguageCombo");
    for (int index : {0, 1}) {
        language->setCurrentIndex(index);
        capture_settings_tabs(window, QStringLiteral("%1_settings_%2")
                                          .arg(index ? QStringLiteral("en") : QStringLiteral("ru"))
                                          .arg(unit_type));
    }
    language->setCurrentIndex(0);
    child<QCommandLinkButton>(&window, "ConnectToDevice")->click();
    if (!QTest::qWaitFor([&] { return !window.connection()->session()->is_open(); }, 10000))
        qFatal("still connected");
}

// Every state tab of one unit of the relay, in both languages, in a window sized as on a
// 1366×768 screen with a title bar and a panel.
void capture_state_tabs_1366(MainWindow &window, scripted_dialogs::Shared &script,
                             const Simulator_process &simulator, const QString &device,
                             int unit_type)
{
    script.device_answer = device;
    if (!Relay_window_connection(window).start(simulator.relay_port()))
        qFatal("no connection window");
    if (!QTest::qWaitFor([&] { return window.connection()->session()->is_open(); }, 20000))
        qFatal("not connected: %s", qPrintable(window.statusBar()->currentMessage()));
    wait_for_state(window); // the unit's type has arrived and the pages follow it
    auto *language = child<QComboBox>(&window, "LanguageCombo");
    for (int index : {0, 1}) {
        language->setCurrentIndex(index);
        window.resize(1366, 768 - 70);
        child<QCommandLinkButton>(&window, "SystemState")->click();
        auto *tabs = child<QTabWidget>(&window, "sysStateTabs");
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            wait_for_state(window);
            save(&window, QStringLiteral("%1_1366_state_%2_%3")
                              .arg(index ? QStringLiteral("en") : QStringLiteral("ru"))
                              .arg(unit_type)
                              .arg(i + 1, 2, 10, QLatin1Char('0')));
        }
        tabs->setCurrentIndex(0);
    }
    language->setCurrentIndex(0);
    child<QCommandLinkButton>(&window, "ConnectToDevice")->click();
    if (!QTest::qWaitFor([&] { return !window.connection()->session()->is_open(); }, 10000))
        qFatal("still connected");
}

// The settings search with its matches and the editor it found, a few settings changed (their
// marks and counts), and the question before unwritten edits go, in both languages.
void capture_edits(MainWindow &window, scripted_dialogs::Shared &script,
                   const Simulator_process &simulator)
{
    window.resize(1340, 680); // as large as a 1366×768 screen leaves it
    script.device_answer = QStringLiteral("4101: Demo unit 41");
    if (!Relay_window_connection(window).start(simulator.relay_port()))
        qFatal("no connection window");
    if (!QTest::qWaitFor([&] { return window.connection()->session()->is_open(); }, 20000))
        qFatal("not connected: %s", qPrintable(window.statusBar()->currentMessage()));
    wait_for_state(window);
    QSignalSpy refreshed(window.settings_files(), &Settings_files_controller::update_set_views);
    child<QCommandLinkButton>(&window, "DownloadSettings")->click();
    if (!refreshed.wait(20000))
        qFatal("no settings");
    QTest::qWait(200); // the read's outcome follows its refresh

    auto *language = child<QComboBox>(&window, "LanguageCombo");
    auto *tabs = child<QTabWidget>(&window, "sysSettingsTabs");
    for (int index : {0, 1}) {
        const QString prefix = index ? QStringLiteral("en") : QStringLiteral("ru");
        language->setCurrentIndex(index);
        child<QCommandLinkButton>(&window, "SystemSettings")->click();
        Settings_search_controller *search = window.settings_search();
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        // Typed as a whole: the test library's key clicks carry Latin letters only.
        search->field()->setText(index ? QStringLiteral("fuel level sensor 1")
                                       : QStringLiteral("датчик уровня топлива 1"));
        save(&window, prefix + QStringLiteral("_search"));
        QTest::keyClick(search->field(), Qt::Key_Down);
        QTest::keyClick(search->field(), Qt::Key_Return);
        save(&window, prefix + QStringLiteral("_search_found"));
        search->field()->clear();

        tabs->setCurrentIndex(Page_set_controller::index_of(tabs, Page_tag::settings_track));
        QWidget *page = tabs->currentWidget();
        int edited = 0;
        for (check_edit_widget *w : page->findChildren<check_edit_widget *>())
            if (w->check_box() && w->caption_label() && edited < 3 && (++edited % 2))
                w->check_box()->setChecked(!w->check_box()->isChecked());
        if (QComboBox *list = tabs->widget(0)->findChild<QComboBox *>())
            list->setCurrentIndex(list->currentIndex() == 0 ? 1 : 0);
        save(&window, prefix + QStringLiteral("_changed"));
        tabs->setCurrentIndex(Page_set_controller::index_of(tabs, Page_tag::settings_geozones));
        const auto cells = tabs->currentWidget()->findChildren<line_edit_widget *>();
        if (cells.size() > 2)
            if (auto *latitude = qobject_cast<QLineEdit *>(cells.at(2)->editor()))
                latitude->setText(QStringLiteral("55.75583"));
        save(&window, prefix + QStringLiteral("_geozone_changed"));
        Unwritten_edits_question question(window.changed_settings()->count(), true, &window);
        question.show();
        QTest::qWait(100);
        save(&question, prefix + QStringLiteral("_unwritten_question"));
        question.close();
        window.changed_settings()->revert_all();
    }
    language->setCurrentIndex(0);
}

// Shows the comparison views of the history and of the firmware update for a picture, and
// closes them without writing.
class pictured_comparisons : public scripted_dialogs
{
public:
    // One object writes every comparison under the same file name, so a new one is installed for
    // each picture wanted.
    pictured_comparisons(Shared &shared, QString picture_name)
        : scripted_dialogs(shared), name(std::move(picture_name))
    {
    }
    // Returns a default-made answer as soon as the picture is saved. No modal loop is entered, so
    // the code that asked for the comparison carries on at once.
    Settings_review_answer compare_settings(QWidget *parent,
                                            const QVector<Settings_difference> &rows,
                                            const Settings_compare_dialog::Texts &texts) override
    {
        Settings_compare_dialog dialog(rows, texts, parent);
        dialog.show();
        save(&dialog, name);
        return {};
    }

private:
    QString name;
};

// The settings history after a read, a write and a firmware update whose unit came back with
// one setting reset: the firmware outcome on the status line, the restore offer and the history
// view, in `language`.
void capture_history_and_firmware(MainWindow &window, scripted_dialogs::Shared &script,
                                  Simulator_process &simulator, const QString &language,
                                  const QString &version)
{
    simulator.send(QStringLiteral("@4101 firmware-version ") + version);
    const QString period = simulator.query(QStringLiteral("@4101 get 3101 0"));
    simulator.send(QStringLiteral("@4101 set 3101 0 2c01") + period.mid(4));
    simulator.send(QStringLiteral("@4101 firmware-reset 3101 0"));
    simulator.send(QStringLiteral("@4101 firmware-return 300"));
    QSignalSpy refreshed(window.settings_files(), &Settings_files_controller::update_set_views);
    child<QCommandLinkButton>(&window, "DownloadSettings")->click();
    if (!refreshed.wait(20000))
        qFatal("no settings read");

    QTemporaryDir folder;
    script.file_name = firmware_file(folder, QStringLiteral("zorv_41_v4.zbf"), 5000);
    script.question_answer = true;
    window.set_user_dialogs(std::make_unique<pictured_comparisons>(
        script, language + QStringLiteral("_firmware_restore")));
    Firmware_round_trip::Bounds bounds;
    bounds.return_ms = 20000;
    bounds.poll_ms = 100;
    bounds.leave_ms = 2000;
    window.firmware_update()->set_bounds(bounds);
    QSignalSpy finished(window.firmware_update(), &Firmware_update_controller::finished);
    window.unit_actions()->update_firmware();
    if (!finished.wait(40000))
        qFatal("the firmware update did not end");
    QTest::qWait(300);
    save(&window, language + QStringLiteral("_firmware_outcome"));
    script.question_answer = false;

    window.set_user_dialogs(std::make_unique<pictured_comparisons>(
        script, language + QStringLiteral("_history_compare_entries")));
    child<QPushButton>(&window, "SettingsHistoryButton")->click();
    Settings_history_dialog *view = window.settings_history()->view();
    if (!view)
        qFatal("no history view");
    view->select_rows({0, 1});
    save(view, language + QStringLiteral("_history"));
    view->compare_entries_button()->click();
    view->close();
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
}

// Scripted answers; an information box is shown for a picture and closed.
class pictured_messages : public scripted_dialogs
{
public:
    pictured_messages(Shared &shared, QString picture_name)
        : scripted_dialogs(shared), name(std::move(picture_name))
    {
    }
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        scripted_dialogs::information(parent, title, text);
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
        box.show();
        QTest::qWait(100);
        save(&box, name);
    }

private:
    QString name;
};

// The wait after a firmware upload whose unit does not come back, with its time and Cancel, and
// what Cancel says; then an update the unit comes back from with the version it had.
void capture_firmware_wait(MainWindow &window, scripted_dialogs::Shared &script,
                           Simulator_process &simulator, const QString &language)
{
    QTemporaryDir folder;
    script.file_name = firmware_file(folder, QStringLiteral("zorv_41_v4.zbf"), 5000);
    script.question_answer = true;
    Firmware_round_trip::Bounds bounds; // the product's own bound: two minutes
    bounds.poll_ms = 200;
    bounds.leave_ms = 2000;
    window.firmware_update()->set_bounds(bounds);

    simulator.send(QStringLiteral("@4101 firmware-return never"));
    window.resize(1340, 680);
    window.set_user_dialogs(std::make_unique<pictured_messages>(
        script, language + QStringLiteral("_firmware_wait_cancelled_box")));
    QSignalSpy finished(window.firmware_update(), &Firmware_update_controller::finished);
    window.unit_actions()->update_firmware();
    Firmware_wait_panel *wait = window.firmware_update()->wait_panel();
    if (!QTest::qWaitFor([wait] { return wait->isVisible(); }, 30000))
        qFatal("no wait shown");
    QTest::qWait(3200); // a few seconds of it
    save(&window, language + QStringLiteral("_firmware_wait"));
    wait->cancel_button()->click();
    if (!finished.wait(10000))
        qFatal("the wait was not cancelled");
    QTest::qWait(300);
    save(&window, language + QStringLiteral("_firmware_wait_cancelled"));
    simulator.send(QStringLiteral("@4101 plug")); // back, with the firmware it had

    // Back with the version it had: no update, said plainly.
    if (!Relay_window_connection(window).start(simulator.relay_port()) ||
        !QTest::qWaitFor([&] { return window.connection()->session()->is_open(); }, 20000))
        qFatal("not connected again");
    wait_for_state(window);
    simulator.send(QStringLiteral("@4101 firmware-return 300"));
    finished.clear();
    window.unit_actions()->update_firmware();
    if (!finished.wait(40000))
        qFatal("the firmware update did not end");
    QTest::qWait(300);
    save(&window, language + QStringLiteral("_firmware_same_version"));
    script.question_answer = false;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
}

// A recipe with mistakes, refused in each language: the report's lines wrap, none is cut.
void capture_refused_recipe(MainWindow &window, scripted_dialogs::Shared &script,
                            const QDir &folder)
{
    QFile recipe(folder.filePath(QStringLiteral("mistaken.ini")));
    if (!recipe.open(QIODevice::WriteOnly))
        qFatal("cannot write the recipe");
    recipe.write("[unit]\ntype = 44\n[firmware]\nfile = fw-4.0.bin\nversion = ZV41-4.0.0\n"
                 "[checks]\n1252 = 11,5..14,5\n[label]\nmodel = 8\nfolder = etiketki\n"
                 "[run]\nparallel = 80\n[station]\nserial = /dev/serial/by-path/"
                 "pci-0000:00:14.0-usb-0:1.1:1.0, /dev/serial/by-path/pci-0000:00:14.0-usb-0:1.1:1.0\n");
    recipe.close();
    window.set_user_dialogs(std::make_unique<real_questions>(script));
    auto *language = child<QComboBox>(&window, "LanguageCombo");
    for (const int index : {0, 1}) {
        language->setCurrentIndex(index);
        capture_next_modal(QLatin1String(index ? "en" : "ru") +
                           QStringLiteral("_production_recipe_refused"));
        window.production_view()->open_recipe(recipe.fileName());
    }
    language->setCurrentIndex(0);
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
}

// Eight slots: six units pass after a slow firmware upload, one comes back with another
// version, one never comes back. Pictured while they upload and once all are done, in both
// languages, in a window as large as a 1366×768 screen leaves it. Before them, a recipe
// refused.
void capture_production(MainWindow &window, scripted_dialogs::Shared &script)
{
    constexpr int station_slots = 8;
    const QString version = QStringLiteral("ZV41-4.0.0 build 2026-12-01");
    QDir folder(QDir::currentPath());
    folder.mkpath(QStringLiteral("labels"));
    QStringList ports;
    std::array<std::unique_ptr<Simulator_process>, station_slots> units;
    for (int slot = 0; slot < station_slots; ++slot) {
        ports << folder.filePath(QStringLiteral("usb-0:1.%1:1.0").arg(slot + 1));
        units[size_t(slot)] = std::make_unique<Simulator_process>();
        Simulator_process &unit = *units[size_t(slot)];
        if (!unit.start_pty(41, {QStringLiteral("--link"), ports.last()}))
            qFatal("stand-in: %s", qPrintable(unit.error_string()));
        unit.send(QStringLiteral("set-param 5 8600000041000%1").arg(slot * 7 + 11));
        unit.send(QStringLiteral("fault delay %1 on upload always").arg(5 + 3 * slot));
        unit.send(QStringLiteral("firmware-return ") +
                  (slot == 5 ? QStringLiteral("never") : QStringLiteral("300")));
        unit.send(QStringLiteral("firmware-version ") +
                  (slot == 2 ? QStringLiteral("ZV41-3.9.9 build 2026-10-02") : version));
    }
    QFile firmware(folder.filePath(QStringLiteral("fw.bin")));
    if (!firmware.open(QIODevice::WriteOnly))
        qFatal("cannot write the firmware");
    firmware.write(QByteArray(485 * 200, '\x5a'));
    firmware.close();
    QFile recipe(folder.filePath(QStringLiteral("line.ini")));
    if (!recipe.open(QIODevice::WriteOnly))
        qFatal("cannot write the recipe");
    recipe.write(QStringLiteral("[unit]\ntype = 41\n[firmware]\nfile = fw.bin\nversion = %1\n"
                                "[checks]\n1252 = 0..30\n[label]\nmodel = 8\nfolder = labels\n"
                                "[run]\nstore = provision.sqlite\n"
                                "[station]\nserial = %2\nautostart = true\n")
                     .arg(version, ports.join(QStringLiteral(", ")))
                     .toUtf8());
    recipe.close();

    window.resize(1340, 680);
    Production_controller *view = window.production_view();
    view->show_view();
    auto *language = child<QComboBox>(&window, "LanguageCombo");
    // No recipe yet: nothing to start, and no page of the left-hand column is the current one.
    save(&window, QStringLiteral("ru_production_no_recipe"));
    language->setCurrentIndex(1);
    save(&window, QStringLiteral("en_production_no_recipe"));
    language->setCurrentIndex(0);
    capture_refused_recipe(window, script, folder);
    if (!view->open_recipe(recipe.fileName()))
        qFatal("recipe refused");
    const auto uploading = [view] {
        return view->tile(station_slots - 1)->step_text().contains(QStringLiteral("прошивка"));
    };
    if (!QTest::qWaitFor(uploading, 30000))
        qFatal("the slots did not start");
    QTest::qWait(1500);
    save(&window, QStringLiteral("ru_production_running"));
    language->setCurrentIndex(1);
    QTest::qWait(300); // the new texts laid out
    save(&window, QStringLiteral("en_production_running"));
    if (!QTest::qWaitFor([view] { return !view->running(); }, 180000))
        qFatal("the slots did not finish");
    save(&window, QStringLiteral("en_production_done"));
    const auto record_of_failed_unit = [view](const QString &name) {
        view->tile(5)->record_button()->click(); // the unit that never came back
        QTest::qWait(300);
        QWidget *record = QApplication::activeModalWidget();
        if (!record)
            qFatal("no record dialog");
        save(record, name);
        record->close();
    };
    record_of_failed_unit(QStringLiteral("en_production_record"));
    language->setCurrentIndex(0);
    QTest::qWait(300);
    save(&window, QStringLiteral("ru_production_done"));
    record_of_failed_unit(QStringLiteral("ru_production_record"));
}

// A campaign on 28 sleeping relay units (24 of type 41, four of type 40), two of which refuse
// settings, run by a worker in this process; the view pictured while the worker runs, once it
// is idle, and a failed unit's history, in both languages.
void capture_fleet(MainWindow &window)
{
    Simulator_process fleet(10000);
    if (!fleet.start({"--relay", "--fleet", "24:41", "--fleet", "4:40:3001", "--sleep", "3:3",
                      "--seed", "3", "--refuse-settings", "2005,2011"}))
        qFatal("stand-in: %s", qPrintable(fleet.error_string()));
    fleet.send(QStringLiteral("fault delay 40 on upload always"));
    QDir folder(QDir::currentPath());
    QFile patch(folder.filePath(QStringLiteral("apn.txt")));
    QFile units(folder.filePath(QStringLiteral("depot-3.txt")));
    QFile campaign(folder.filePath(QStringLiteral("apn.ini")));
    if (!patch.open(QIODevice::WriteOnly) || !units.open(QIODevice::WriteOnly) ||
        !campaign.open(QIODevice::WriteOnly))
        qFatal("cannot write the campaign");
    patch.write("unit-type 41\n3002/0 = \"fleet.example\"\n3002/0+30 = \"\"\n3002/0+46 = \"\"\n");
    for (int id = 2001; id <= 2024; ++id)
        units.write(QByteArray::number(id) + '\n');
    for (int id = 3001; id <= 3004; ++id)
        units.write(QByteArray::number(id) + '\n');
    campaign.write("[unit]\ntype = 41\n[settings]\npatch = apn.txt\n[campaign]\n"
                   "name = APN depot 3\nexpires = 14d\n[targets]\nunits = @depot-3.txt\n"
                   "[waves]\nsizes = 1, 25%, 100%\n[stop]\nfailures = 3\n"
                   "[run]\nparallel = 3\nretries = 0\n");
    for (QFile *f : {&patch, &units, &campaign})
        f->close();
    QString error;
    const std::optional<Fleet_campaign> loaded = Fleet_campaign::load(campaign.fileName(), &error);
    const QString location = folder.filePath(QStringLiteral("fleet.sqlite"));
    std::unique_ptr<Fleet_store> store = Fleet_store::open(location, &error);
    if (!loaded || !store || store->add(*loaded, &error) != Fleet_store::Add_result::added)
        qFatal("campaign: %s", qPrintable(error));

    Fleet_worker::Options options;
    options.name = QStringLiteral("depot-pc-1");
    options.relay.address = QStringLiteral("127.0.0.1");
    options.relay.port = fleet.relay_port();
    options.poll_ms = 500;
    options.until_idle = true;
    Fleet_worker worker(*store, options);
    bool idle = false;
    int ended = 0;
    QObject::connect(&worker, &Fleet_worker::finished, [&idle] { idle = true; });
    QObject::connect(&worker, &Fleet_worker::job_ended, [&ended] { ++ended; });
    worker.start();

    window.resize(1340, 680);
    Fleet_controller *view = window.fleet_view();
    view->show_view();
    if (!view->open_store(location))
        qFatal("store refused");
    auto *language = child<QComboBox>(&window, "LanguageCombo");
    if (!QTest::qWaitFor([&] { return ended >= 10 && worker.running() > 0; }, 120000))
        qFatal("the campaign did not get going");
    view->refresh();
    save(&window, QStringLiteral("ru_fleet_running"));
    language->setCurrentIndex(1);
    QTest::qWait(300); // the new texts laid out
    save(&window, QStringLiteral("en_fleet_running"));
    if (!QTest::qWaitFor([&] { return idle; }, 180000))
        qFatal("the worker did not finish");
    view->refresh();
    save(&window, QStringLiteral("en_fleet_done"));
    for (int row = 0; row < view->jobs().size(); ++row)
        if (view->jobs()[row].state == Fleet_job_state::failed) {
            view->show_history(row);
            break;
        }
    if (view->history()) {
        view->history()->resize(720, 600);
        save(view->history(), QStringLiteral("en_fleet_history"));
        view->history()->close();
    }
    language->setCurrentIndex(0);
    QTest::qWait(300);
    save(&window, QStringLiteral("ru_fleet_done"));
}

// Shows the support bundle's preview, pictures it and declines it.
class picturing_dialogs : public scripted_dialogs
{
public:
    picturing_dialogs(Shared &shared, const QString &name) : scripted_dialogs(shared), picture(name)
    {
    }
    bool preview_support_bundle(QWidget *parent, const Support_bundle &bundle) override
    {
        Support_bundle_dialog dialog(bundle, parent);
        dialog.show();
        QTest::qWait(100);
        save(&dialog, picture);
        return false;
    }
    QString picture;
};

// Flips a few switches of the track page, so that their marks show.
void change_track_settings(MainWindow &window)
{
    auto *tabs = child<QTabWidget>(&window, "sysSettingsTabs");
    tabs->setCurrentIndex(Page_set_controller::index_of(tabs, Page_tag::settings_track));
    int edited = 0;
    for (check_edit_widget *w : tabs->currentWidget()->findChildren<check_edit_widget *>())
        if (w->check_box() && w->caption_label() && edited < 3 && (++edited % 2))
            w->check_box()->setChecked(!w->check_box()->isChecked());
}

void capture_support(MainWindow &window, scripted_dialogs::Shared &script,
                     Simulator_process &simulator)
{
    window.resize(1366, 768);
    if (!Relay_window_connection(window).start(simulator.relay_port()) ||
        !QTest::qWaitFor([&] { return window.connection()->session()->is_open(); }, 20000))
        qFatal("not connected");
    wait_for_state(window);
    auto *language = child<QComboBox>(&window, "LanguageCombo");
    // The high-contrast scheme: the state page, the notice of settings not read, the marks.
    window.theme()->action()->setChecked(true);
    for (const int index : {0, 1}) {
        const QString prefix = index ? QStringLiteral("en") : QStringLiteral("ru");
        language->setCurrentIndex(index);
        child<QCommandLinkButton>(&window, "SystemState")->click();
        wait_for_state(window);
        save(&window, prefix + QStringLiteral("_high_contrast_state"));
        child<QCommandLinkButton>(&window, "SystemSettings")->click();
        save(&window, prefix + QStringLiteral("_high_contrast_notice"));
    }
    QSignalSpy refreshed(window.settings_files(), &Settings_files_controller::update_set_views);
    child<QCommandLinkButton>(&window, "DownloadSettings")->click();
    if (!refreshed.wait(20000))
        qFatal("no settings");
    QTest::qWait(200);
    language->setCurrentIndex(0);
    QTest::qWait(200); // the pages of the other language are gone
    change_track_settings(window);
    save(&window, QStringLiteral("ru_high_contrast_changed"));
    language->setCurrentIndex(1); // the marks stay through a language switch
    QTest::qWait(200);
    save(&window, QStringLiteral("en_high_contrast_changed"));
    window.changed_settings()->revert_all();
    window.theme()->action()->setChecked(false);

    // The support bundle's preview, in the standard scheme.
    child<QCommandLinkButton>(&window, "SystemState")->click();
    for (const int index : {0, 1}) {
        const QString prefix = index ? QStringLiteral("en") : QStringLiteral("ru");
        language->setCurrentIndex(index);
        window.set_user_dialogs(
            std::make_unique<picturing_dialogs>(script, prefix + QStringLiteral("_support_bundle")));
        QSignalSpy done(window.support_bundle(), &Support_bundle_controller::finished);
        window.support_bundle()->action()->trigger();
        if (!done.wait(30000))
            qFatal("no support bundle");
    }
}

// Shows the unit type list and the comparison with the unit as the user sees them, pictures
// them, and answers type 41 and Cancel.
class new_settings_dialogs : public scripted_dialogs
{
public:
    new_settings_dialogs(Shared &shared, const QString &language)
        : scripted_dialogs(shared), prefix(language)
    {
    }
    std::optional<int> choose_item(QWidget *parent, const QString &title, const QString &label,
                                   const QStringList &items, int) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setComboBoxItems(items);
        const std::vector<uint8_t> types = Unit_capabilities::known_types();
        const int chosen = int(std::find(types.cbegin(), types.cend(), 41) - types.cbegin());
        dialog.setTextValue(items.value(chosen));
        dialog.show();
        QTest::qWait(100);
        save(&dialog, prefix + QStringLiteral("_new_settings_type"));
        return chosen;
    }
    Settings_review_answer compare_settings(QWidget *parent,
                                            const QVector<Settings_difference> &rows,
                                            const Settings_compare_dialog::Texts &texts) override
    {
        compared = true;
        Settings_compare_dialog dialog(rows, texts, parent);
        dialog.show();
        QTest::qWait(100);
        save(&dialog, prefix + QStringLiteral("_new_settings_compare"));
        return {};
    }
    QString prefix;
    bool compared = false;
};

void capture_new_settings(MainWindow &window, scripted_dialogs::Shared &script,
                          Simulator_process &simulator)
{
    window.resize(1366, 768);
    auto *language = child<QComboBox>(&window, "LanguageCombo");
    auto *tabs = child<QTabWidget>(&window, "sysSettingsTabs");
    script.unwritten_answer = Unwritten_edits_answer::discard;
    for (const int index : {0, 1}) {
        const QString prefix = index ? QStringLiteral("en") : QStringLiteral("ru");
        language->setCurrentIndex(index);
        auto dialogs = std::make_unique<new_settings_dialogs>(script, prefix);
        new_settings_dialogs *answers = dialogs.get();
        window.set_user_dialogs(std::move(dialogs));
        child<QCommandLinkButton>(&window, "SystemSettings")->click();
        child<QPushButton>(&window, "NewSettings")->click();
        QTest::qWait(200);
        save(&window, prefix + QStringLiteral("_new_settings"));
        tabs->setCurrentIndex(Page_set_controller::index_of(tabs, Page_tag::settings_can));
        save(&window, prefix + QStringLiteral("_new_settings_can"));
        change_track_settings(window);
        save(&window, prefix + QStringLiteral("_new_settings_changed"));

        if (!Relay_window_connection(window).start(simulator.relay_port()) ||
            !QTest::qWaitFor([&] { return answers->compared; }, 20000))
            qFatal("no comparison");
        QTest::qWait(300);
        save(&window, prefix + QStringLiteral("_new_settings_kept"));
        child<QCommandLinkButton>(&window, "ConnectToDevice")->click();
        if (!QTest::qWaitFor([&] { return !window.connection()->connected(); }, 20000))
            qFatal("not disconnected");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_screenshots <output folder>\n");
        return 2;
    }
    output = QDir(QString::fromLocal8Bit(argv[1]));
    output.mkpath(QStringLiteral("."));
    QTemporaryDir work_dir;
    QDir::setCurrent(work_dir.path());
    Program_settings settings = Program_settings::instance(); // the pictures keep no history
    settings.history_folder = work_dir.filePath(QStringLiteral("data"));
    Program_settings::set_instance(settings);
    const bool history_only = argc > 2 && QByteArray(argv[2]) == "--history-firmware";

    Simulator_process simulator;
    if (!simulator.start_relay(
            {"4101:Demo unit 41:41", "4102:Loader 12:40", "4103:Bus 7:45", "4104:Van 3:36"}))
        qFatal("stand-in: %s", qPrintable(simulator.error_string()));
    simulator.send(QStringLiteral("@4101 set-param 1650 1"));
    simulator.send(QStringLiteral("@4101 set-param 1651 1"));
    simulator.send(QStringLiteral("@4101 set-param 1652 5"));
    simulator.send(QStringLiteral("@4101 set-param 1653 4"));

    scripted_dialogs::Shared script;
    script.device_answer = QStringLiteral("4101: Demo unit 41");
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window.show();
    if (argc > 2 && QByteArray(argv[2]) == "--fleet") {
        capture_fleet(window);
        window.stop_worker(5000);
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "--production") {
        capture_production(window, script);
        window.stop_worker(5000);
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "--state-1366") {
        capture_state_tabs_1366(window, script, simulator, QStringLiteral("4104: Van 3"), 36);
        capture_state_tabs_1366(window, script, simulator, QStringLiteral("4102: Loader 12"), 40);
        capture_state_tabs_1366(window, script, simulator, QStringLiteral("4101: Demo unit 41"),
                                41);
        capture_state_tabs_1366(window, script, simulator, QStringLiteral("4103: Bus 7"), 45);
        window.stop_worker(5000);
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "--support") {
        capture_support(window, script, simulator);
        window.stop_worker(5000);
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "--new-settings") {
        capture_new_settings(window, script, simulator);
        window.stop_worker(5000);
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "--edits") {
        capture_edits(window, script, simulator);
        window.stop_worker(5000);
        return 0;
    }
    if (history_only) {
        window.resize(1340, 680);
        if (!Relay_window_connection(window).start(simulator.relay_port()) ||
            !QTest::qWaitFor([&] { return window.connection()->session()->is_open(); }, 20000))
            qFatal("not connected");
        wait_for_state(window);
        capture_history_and_firmware(window, script, simulator, QStringLiteral("ru"),
                                     QStringLiteral("v4.18.0 type 41 (2026-12-01)"));
        capture_firmware_wait(window, script, simulator, QStringLiteral("ru"));
        child<QComboBox>(&window, "LanguageCombo")->setCurrentIndex(1);
        capture_history_and_firmware(window, script, simulator, QStringLiteral("en"),
                                     QStringLiteral("v4.18.1 type 41 (2026-12-10)"));
        capture_firmware_wait(window, script, simulator, QStringLiteral("en"));
        window.stop_worker(5000);
        return 0;
    }
    save(&window, QStringLiteral("ru_start"));

    auto *dialog = Relay_window_connection(window).open_dialog();
    if (!dialog)
        qFatal("no connection window");
    Relay_window_connection::choose_relay(*dialog, simulator.relay_port());
    save(dialog, QStringLiteral("ru_connection_window"));
    Relay_window_connection::confirm(*dialog);
    if (!QTest::qWaitFor([&] { return window.connection()->session()->is_open(); }, 20000))
        qFatal("not connected: %s", qPrintable(window.statusBar()->currentMessage()));
    wait_for_state(window);

    capture_pages(window, QStringLiteral("ru"));
    capture_questions(window, script, QStringLiteral("ru"));
    child<QComboBox>(&window, "LanguageCombo")->setCurrentIndex(1);
    dialog->show();
    save(dialog, QStringLiteral("en_connection_window"));
    dialog->hide();
    capture_pages(window, QStringLiteral("en"));
    capture_questions(window, script, QStringLiteral("en"));

    child<QCommandLinkButton>(&window, "ConnectToDevice")->click();
    if (!QTest::qWaitFor([&] { return !window.connection()->session()->is_open(); }, 10000))
        qFatal("still connected");
    save(&window, QStringLiteral("en_disconnected"));

    capture_unit_settings(window, script, simulator, QStringLiteral("4104: Van 3"), 36);
    capture_unit_settings(window, script, simulator, QStringLiteral("4102: Loader 12"), 40);
    capture_unit_settings(window, script, simulator, QStringLiteral("4101: Demo unit 41"), 41);
    capture_unit_settings(window, script, simulator, QStringLiteral("4103: Bus 7"), 45);
    window.stop_worker(5000);
    return 0;
}
