/*
 * Formats QDateTime values with the delegate's own language_locale instead of the locale the view
 * passes in, and hands other types to QStyledItemDelegate.
 */
#include "date_time_delegate.h"

#include <QDateTime>

Date_time_delegate::Date_time_delegate(QObject *parent)
    : QStyledItemDelegate(parent), language_locale(QLocale::Russian, QLocale::Russia)
{
}

QString Date_time_delegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.userType() != QMetaType::QDateTime)
        return QStyledItemDelegate::displayText(value, locale);
    return language_locale.toString(value.toDateTime(), QStringLiteral("d MMM yyyy HH:mm:ss"));
}
