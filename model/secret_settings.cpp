#include "secret_settings.h"

#include "own_setting.h"

#include <algorithm>

namespace secret_settings
{

namespace
{

constexpr uint16_t sim_card = 3002;         // APN at 0, user name at 30, password at 46
constexpr uint16_t server_pin = 3007;       // per server, the PIN "use PIN" sends
constexpr uint16_t authorised_phone = 3253; // per phone number

} // namespace

const QVector<Field> &fields()
{
    static const QVector<Field> secret_fields = {
        {sim_card, 30, 15, Mask::whole, Field_kind::text},
        {sim_card, 46, 15, Mask::whole, Field_kind::text},
        {server_pin, 0, 4, Mask::whole, Field_kind::text},
        {own_setting::access_pin, 0, 4, Mask::whole, Field_kind::text},
        {authorised_phone, 0, 12, Mask::last_two_kept, Field_kind::text},
        {own_setting::key_list, 0, 8, Mask::last_two_kept, Field_kind::hex},
    };
    return secret_fields;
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
    return std::any_of(all.cbegin(), all.cend(), [id](const Field &field) { return field.id == id; });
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
