#include "language_controller.h"

#include "date_time_delegate.h"
#include "status_line.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>

Language_controller::Language_controller(QMainWindow *main_window, Ui::MainWindow &form,
                                         Status_line *status, Idle_texts idle_texts_of)
    : QObject(main_window), window(main_window), ui(form), status_line(status),
      idle_texts(std::move(idle_texts_of))
{
    ui.LanguageCombo->addItem(QStringLiteral("Russian"), 0);
    ui.LanguageCombo->addItem(QStringLiteral("English"), 1);
    translator.load(QStringLiteral(":/QtLanguage_en.qm")); // the Russian texts stay if it fails
    // Qt's own dialogs and buttons speak Russian with the rest (English when it is missing).
    qt_translator.load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    // Screen readers on Linux hear a list's entry as its name and its caption from a label: a
    // label that is not drawn (the entries say what the list is) gives the caption.
    caption = new QLabel(ui.LanguageCombo->parentWidget());
    caption->setBuddy(ui.LanguageCombo);
    caption->hide();
    name_the_list();
    date_delegate = new Date_time_delegate(this);
    ui.StateSysView->setItemDelegate(date_delegate); // the unit's clock
    apply_language_to_qt_and_dates();
    connect(ui.LanguageCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Language_controller::change_language);
}

void Language_controller::change_language()
{
    // The window's own idle texts, as the old language shows them, to be shown in the new one.
    const QStringList previous_texts = idle_texts();
    chosen = uint8_t(ui.LanguageCombo->currentData().toUInt());
    if (chosen == 1)
        QApplication::installTranslator(&translator);
    else
        QApplication::removeTranslator(&translator);
    apply_language_to_qt_and_dates();

    ui.retranslateUi(window);
    // Outcomes the worker sent were translated when they were made and stay as they are; the
    // texts that say what state the link is in follow the language.
    const QStringList texts = idle_texts();
    for (int i = 0; i < texts.size(); ++i)
        status_line->retranslate_text(previous_texts.value(i), texts.at(i));
    ui.ZorvLogo->setPixmap(QPixmap(tr(":/icons/Zorv_logo.png")));
    name_the_list();
    emit language_changed(chosen);
}

void Language_controller::name_the_list()
{
    caption->setText(tr("Язык"));
    ui.LanguageCombo->setAccessibleName(caption->text());
}

void Language_controller::apply_language_to_qt_and_dates()
{
    if (chosen == 1)
        QApplication::removeTranslator(&qt_translator);
    else if (!qt_translator.isEmpty())
        QApplication::installTranslator(&qt_translator);
    date_delegate->set_language_locale(chosen == 1
                                           ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                           : QLocale(QLocale::Russian, QLocale::Russia));
}
