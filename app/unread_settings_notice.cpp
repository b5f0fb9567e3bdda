/*
 * Keeps a warning label in step with whether the record holds the unit's settings. The constructor
 * inserts the label, fills in its text and sets its first visibility. After that follow_record has
 * to be called whenever the record changes, because nothing here watches it; only a language
 * change is noticed without a call, through the event filter.
 */
#include "unread_settings_notice.h"

#include "transfer_guard.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

// The notice is a child of the layout and goes with it, while the record is kept by reference and
// must outlive the notice.
Unread_settings_notice::Unread_settings_notice(QVBoxLayout *layout, int position,
                                               Device_config &bound_record)
    : QObject(layout), label(new QLabel), record(bound_record)
{
    label->setObjectName(QStringLiteral("UnreadSettingsNotice"));
    label->setWordWrap(true);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMargin(6);
    label->setStyleSheet(QStringLiteral(
        "QLabel { background: #fff4c2; color: #3a3000; border: 1px solid #d9b300; }"));
    label->installEventFilter(this);
    layout->insertWidget(position, label);
    name();
    follow_record();
}

QString Unread_settings_notice::what_to_do()
{
    return tr("Сначала считайте настройки устройства: «Соединиться», затем «Загрузить» в панели "
              "слева; или откройте файл настроек кнопкой «Загрузить настройки из файла».");
}

void Unread_settings_notice::name()
{
    label->setText(tr("Настройки устройства еще не считаны: на страницах значения по умолчанию, "
                      "а не настройки устройства.") +
                   QLatin1Char(' ') + what_to_do());
    label->setAccessibleName(label->text());
}

void Unread_settings_notice::follow_record()
{
    // Nothing read or loaded, or not all of this type: the pages show defaults.
    label->setVisible(!Transfer_guard::holds_unit_settings(record));
}

bool Unread_settings_notice::shown() const
{
    // Tests the label's own hidden flag, so the answer is right even before the window is on
    // screen.
    return !label->isHidden();
}

bool Unread_settings_notice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label && event->type() == QEvent::LanguageChange)
        name();
    return QObject::eventFilter(watched, event);
}
