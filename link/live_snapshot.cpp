#include "live_snapshot.h"

#include "cp1251_codec.h"
#include "device_config.h"
#include "live_value_text.h"
#include "parameter_groups.h"
#include "peer_text.h"

#include <QTextCodec>

#include <cstring>
#include <mutex>

namespace
{

constexpr int max_value_size = 64;
constexpr uint16_t serial_number = 6;

} // namespace

QVector<int> Live_snapshot::groups(const Unit_capabilities &caps)
{
    QVector<int> shown{0, 1, 2, 3};
    const std::pair<uint8_t, int> optional[] = {
        {caps.has_can_numeric, 4},      {caps.has_can_instruments, 5},
        {caps.has_can_security, 6},     {caps.has_can_special, 7},
        {caps.has_extension_board, 10}, {caps.has_radio_tags, 12},
    };
    for (const auto &[present, group] : optional)
        if (present)
            shown << group;
    return shown;
}

QVector<Live_snapshot::Page> Live_snapshot::pages(Device_config &record, int language)
{
    QVector<Page> all;
    for (const int group : groups(record.caps()))
        all << page(record, group, language);
    return all;
}

Live_snapshot::Page Live_snapshot::page(Device_config &record, int group, int language)
{
    Page page{group, group_name(group), group_title(group), {}};
    QVector<int> indexes;
    // The system page also shows the unit type and serial number, read on connecting.
    if (group == 0)
        indexes << catalogue_index_of(live_param::unit_type) << catalogue_index_of(serial_number);
    const Parameter_group_range range = parameter_group_range(group);
    for (int index = range.first; index <= range.last; ++index)
        if (!indexes.contains(index))
            indexes << index;
    for (const int index : indexes) {
        const State_param_entry &entry = catalogue_entry(index);
        if (entry.id == proto_ver_param_id ||
            (!record.param_supported(entry.id) && entry.id != live_param::unit_type &&
             entry.id != serial_number))
            continue;
        uint8_t bytes[max_value_size] = {};
        bool read = false;
        {
            std::lock_guard<std::recursive_mutex> guard(record.lock());
            const uint8_t *storage = record.param_storage(index);
            const uint8_t *mark = record.read_mark(storage);
            read = mark && *mark;
            std::memcpy(bytes, storage, std::min<size_t>(entry.size, sizeof bytes));
        }
        const QString name = language == 0 ? cp1251_codec()->toUnicode(entry.name_ru.c_str())
                                           : QString::fromLatin1(entry.name_en);
        const QString value =
            read ? peer_text::escaped(live_value_text::of(entry, bytes)) : QStringLiteral("---");
        page.text += QStringLiteral("%1\t%2\t%3\n").arg(entry.id).arg(name, value);
    }
    return page;
}

QString Live_snapshot::group_name(int group)
{
    switch (group) {
    case 0: return QStringLiteral("system");
    case 1: return QStringLiteral("navigation");
    case 2: return QStringLiteral("inputs-outputs");
    case 3: return QStringLiteral("network");
    case 4: return QStringLiteral("can-numeric");
    case 5: return QStringLiteral("can-instruments");
    case 6: return QStringLiteral("can-security");
    case 7: return QStringLiteral("can-special");
    case 10: return QStringLiteral("extension-board");
    case 12: return QStringLiteral("radio-tags");
    default: return QStringLiteral("group-%1").arg(group);
    }
}

QString Live_snapshot::group_title(int group)
{
    switch (group) {
    case 0: return tr("Система");
    case 1: return tr("Навигация");
    case 2: return tr("Входы/выходы");
    case 3: return tr("Сеть");
    case 4: return tr("CAN числовые");
    case 5: return tr("CAN приборы");
    case 6: return tr("CAN охрана");
    case 7: return tr("CAN спецтехника");
    case 10: return tr("Блок расширения");
    case 12: return tr("Радиометки");
    default: return tr("Группа %1").arg(group);
    }
}
