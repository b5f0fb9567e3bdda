#include "secret_settings.h"

#include <algorithm>

namespace secret_settings
{

const QVector<Field> &fields()
{
    return settings_schema::secret_fields();
}

const Field *find(uint16_t id, uint16_t offset)
{
    const QVector<Field> &all = fields();
    const auto it = std::find_if(all.cbegin(), all.cend(), [&](const Field &field) {
        return field.id == id && field.offset == offset;
    });
    return it == all.cend() ? nullptr : &*it;
}

bool has_secret(uint16_t id)
{
    const QVector<Field> &all = fields();
    return std::any_of(all.cbegin(), all.cend(),
                       [id](const Field &field) { return field.id == id; });
}

QString masked(Mask mask, const QString &shown)
{
    if (shown.isEmpty())
        return shown;
    if (mask == Mask::whole)
        return QStringLiteral("***");
    const int kept = std::min(2, int(shown.size()) - 1); // a value of two shows one at most
    return QString(shown.size() - kept, QLatin1Char('*')) + shown.right(kept);
}

} // namespace secret_settings
