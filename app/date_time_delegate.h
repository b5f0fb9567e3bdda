#pragma once

#include <QLocale>
#include <QStyledItemDelegate>

// Shows date-time values (the unit's clock) in the interface language, to the second, with the
// month as a word ("15 дек. 2026 14:30:05", "15 Dec 2026 14:30:05"); numbers and texts are left
// to the view, so their rendering does not change with the language.
class Date_time_delegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit Date_time_delegate(QObject *parent = nullptr);

    void set_language_locale(const QLocale &locale) { language_locale = locale; }
    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    QLocale language_locale;
};
