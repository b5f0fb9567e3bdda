// Not a test: pictures of the comparison view and of the settings pages before anything was
// read, in Russian and English, for review.
// Usage: compare_screenshots FOLDER (writes compare_*.png, edits_question_*.png and
// unread_settings_*.png there, _ru and _en). Run it on a 1366x768 screen.
#include "configurator_resources.h"
#include "device_config.h"
#include "field_value_text.h"
#include "mainwindow.h"
#include "settings_catalogue.h"
#include "settings_compare_dialog.h"
#include "settings_diff.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// Puts a value, written as the editor shows it, into a field of the record.
void set(Device_config &record, uint16_t id, uint16_t subid, uint16_t offset, const QString &text)
{
    // Finds the field of a type 41 unit that starts at `offset` and copies the parsed bytes to
    // that place in the setting's storage. Text that does not parse is reported on stderr and
    // leaves the record unchanged; an offset where no field starts changes nothing and prints
    // nothing.
    for (const Catalogue_field *f : Settings_catalogue::embedded().fields_of(41, id, subid)) {
        if (f->offset != offset)
            continue;
        QString error;
        const std::optional<QByteArray> bytes = field_value_text::parse(*f, text, error);
        if (bytes)
            std::memcpy(record.find_setting(id, subid).storage + offset, bytes->constData(),
                        size_t(bytes->size()));
        else
            std::fprintf(stderr, "%u/%u+%u: %s\n", id, subid, offset, qPrintable(error));
    }
}

} // namespace

// Returns 2 for a wrong number of arguments, 1 as soon as a picture cannot be saved and 0 at the
// end.
int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    QApplication application(argc, argv);
    // Has to come before the translation is loaded from the ":/" path below, which exists only
    // once the resources are registered.
    init_configurator_resources();

    // Two records play the two sides of the comparison: `unit` what the device holds, `file` what
    // a settings file holds.
    auto unit = std::make_unique<Device_config>();
    unit->set_unit_capabilities(41);
    set(*unit, 3001, 0, 0, QStringLiteral("\"monitoring.example.com:20332\""));
    set(*unit, 3101, 0, 0, QStringLiteral("60"));
    set(*unit, 3359, 0, 0, QStringLiteral("300"));
    auto file = std::make_unique<Device_config>();
    file->set_unit_capabilities(41);
    // Starts the file as a copy of the unit, so only the values set afterwards differ: 3101 goes
    // from 60 to 30 and gives a difference, while 3359 stays at 300 on both sides and gives none.
    file->apply_settings_stream(unit->build_settings_stream());
    set(*file, 3001, 0, 0, QStringLiteral("\"backup.example.com:20332\""));
    set(*file, 3001, 0, 34, QStringLiteral("\"EGTS\""));
    set(*file, 3101, 0, 0, QStringLiteral("30"));
    set(*file, 3102, 0, 0, QStringLiteral("on"));
    set(*file, 3301, 2, 0, QStringLiteral("55.7512"));
    set(*file, 3254, 0, 0, QStringLiteral("01000012a4b3c2d1"));
    set(*file, 4001, 0, 0, QStringLiteral("103 > 90"));
    set(*file, 4001, 0, 20, QStringLiteral("\"1\""));
    set(*file, 4001, 0, 21, QStringLiteral("\"Превышение\""));
    set(*file, 3004, 103, 0, QStringLiteral("on"));

    // Declared outside the loop because it must live as long as it is installed.
    QTranslator english;
    english.load(QStringLiteral(":/QtLanguage_en.qm"));
    for (int language = 0; language < 2; ++language) {
        // The source texts are Russian, so the first pass needs no translator. Rows, dialog and
        // question are built anew in each pass, which is how they pick up the texts of its
        // language.
        if (language == 1)
            QApplication::installTranslator(&english);
        const QVector<Settings_difference> rows =
            settings_diff::compare(unit->build_settings_stream(), file->build_settings_stream(), 41,
                                   language, Settings_catalogue::embedded());
        // The time given lies 95 seconds in the past, so the dialog has an age other than zero to
        // show.
        Settings_compare_dialog dialog(rows, QDateTime::currentDateTime().addSecs(-95));
        // Rows count from 0: the fourth is unchecked, so the picture shows both states of the
        // boxes.
        dialog.set_row_checked(3, false);
        dialog.show();
        QApplication::processEvents();
        const QString name = QDir(QString::fromLocal8Bit(argv[1]))
                                 .filePath(language ? QStringLiteral("compare_en.png")
                                                    : QStringLiteral("compare_ru.png"));
        if (!dialog.grab().save(name))
            return 1;

        // The question before unwritten page edits go, as the window asks it.
        QMessageBox question(
            QMessageBox::Question,
            QCoreApplication::translate("Settings_review", "Сравнение с устройством"),
            QCoreApplication::translate(
                "Settings_review",
                "Незаписанных в устройство изменений на страницах: %1.\n"
                "Сравнение начинается с настроек, которые хранит устройство, и эти "
                "изменения будут отброшены. Отбросить их?\n"
                "Чтобы сохранить их, нажмите «Нет», затем «Сохранить» или "
                "«Сохранить настройки в файл».")
                .arg(2),
            QMessageBox::Yes | QMessageBox::No);
        question.setDefaultButton(QMessageBox::No);
        // Shown without exec(), so no answer is needed and the loop goes on after the picture.
        question.show();
        QApplication::processEvents();
        if (!question.grab().save(QDir(QString::fromLocal8Bit(argv[1]))
                                      .filePath(language
                                                    ? QStringLiteral("edits_question_en.png")
                                                    : QStringLiteral("edits_question_ru.png"))))
            return 1;
    }
    // From here the main window changes the language itself through its own list, so the
    // translator installed by hand must not stay active under it.
    QApplication::removeTranslator(&english);

    // The main window as it starts: no unit, nothing read.
    MainWindow window;
    // Maximized, so the pictures get the size of the screen they are taken on.
    window.showMaximized();
    window.findChild<QCommandLinkButton *>(QStringLiteral("SystemSettings"))->click();
    for (int language = 0; language < 2; ++language) {
        // The list's index matches `language`: 0 is Russian, 1 English. The settings page stays
        // open from the click above, so only its texts change between the two pictures.
        window.findChild<QComboBox *>(QStringLiteral("LanguageCombo"))->setCurrentIndex(language);
        QApplication::processEvents();
        const QString name = QDir(QString::fromLocal8Bit(argv[1]))
                                 .filePath(language ? QStringLiteral("unread_settings_en.png")
                                                    : QStringLiteral("unread_settings_ru.png"));
        if (!window.grab().save(name))
            return 1;
    }
    // Ends the window's worker before the window itself is destroyed on return.
    window.stop_worker(2000);
    return 0;
}
