#include "typed_file_name.h"

#include <QFileInfo>

QString Typed_file_name::complete(const QString &typed, const QString &suffix,
                                  const May_replace &may_replace)
{
    if (typed.isEmpty() || QFileInfo(typed).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return typed;
    const QString name = typed + QLatin1Char('.') + suffix;
    if (QFileInfo::exists(name) && !may_replace(name))
        return QString();
    return name;
}
