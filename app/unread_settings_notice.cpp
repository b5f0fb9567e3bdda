#include "unread_settings_notice.h"

#include "colour_scheme.h"
#include "transfer_guard.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

Unread_settings_notice::Unread_settings_notice(QVBoxLayout *layout, int position,
                                               Device_config &bound_record)
    : QObject(layout), label(new QLabel), record(bound_record)
{
    label->setObjectName(QStringLiteral("UnreadSettingsNotice"));
    label->setWordWrap(true);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMargin(6);
    colour();
    connect(&Colour_scheme::instance(), &Colour_scheme::changed, this,
            &Unread_settings_notice::colour);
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

void Unread_settings_notice::colour()
{
    const Colour_scheme::Colours &c = Colour_scheme::instance().colours();
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; }")
                             .arg(c.notice_background.name(), c.notice_text.name(),
                                  c.notice_border.name()));
}

void Unread_settings_notice::name()
{
    if (new_settings_type && unit_present)
        label->setText(
            tr("Новые настройки для устройств типа %1: значения по умолчанию, не считанные с "
               "устройства и не записанные в подключенное устройство. «Сохранить» запишет их в "
               "него целиком; «Загрузить» заменит их его настройками.")
                .arg(new_settings_type));
    else if (new_settings_type)
        label->setText(
            tr("Новые настройки для устройств типа %1: значения по умолчанию, не считанные с "
               "устройства; ни к какому устройству они не относятся. Сохраните их в файл или "
               "подключите устройство: его настройки будут сравнены с ними, и ничего не "
               "запишется, пока вы не выберете.")
                .arg(new_settings_type));
    else
        label->setText(tr("Настройки устройства еще не считаны: на страницах значения по "
                          "умолчанию, а не настройки устройства.") +
                       QLatin1Char(' ') + what_to_do());
    label->setAccessibleName(label->text());
}

void Unread_settings_notice::show_new_settings(uint8_t unit_type)
{
    new_settings_type = unit_type;
    name();
    follow_record();
}

void Unread_settings_notice::set_unit_present(bool present)
{
    unit_present = present;
    name();
}

void Unread_settings_notice::follow_record()
{
    // Nothing read or loaded, or not all of this type: the pages show defaults.
    label->setVisible(new_settings_type || !Transfer_guard::holds_unit_settings(record));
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
