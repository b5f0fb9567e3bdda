/*
 * Shows the live state of a radio-tag reader as rows of text labels. The constructor creates the
 * labels once with placeholder text, and dataChanged() later rewrites that text from the record's
 * live storage. It does so only while SetCanBeUpdated(true) is in force, and updates start
 * switched off. Tag flags come as pairs of 32-bit masks, so the 96 rows need three pairs.
 */
#include "nrfbeaconsstatewidget.h"

#include "device_config.h"
#include "little_endian.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

namespace
{

constexpr uint16_t reader_state_param = 1650;
constexpr uint16_t authorised_in_range_param = 1651;
// Per group of 32 tags: the visibility mask, and right after it the low-battery mask.
constexpr uint16_t first_visibility_param = 1652;

QLabel *value_label(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

NRFBeaconsStateWidget::NRFBeaconsStateWidget(QWidget *parent)
    : NRFBeaconsStateWidget(Device_config::shared(), parent)
{
}

NRFBeaconsStateWidget::NRFBeaconsStateWidget(Device_config &record_, QWidget *parent)
    : QWidget(parent), record(record_)
{
    auto *layout = new QVBoxLayout(this);
    const QString unknown = tr("состояние не известно");
    reader_state = value_label(unknown, QStringLiteral("reader_state"), this);
    authorised_in_range = value_label(unknown, QStringLiteral("authorised_in_range"), this);
    add_row(layout, tr("Сканер меток: "), reader_state);
    add_row(layout, tr("В зоне видимости есть авторизованные метки: "), authorised_in_range);

    const QString out_of_range = tr("не в зоне видимости");
    const QString battery_ok = tr("батарея ок");
    // Tags count from 1 on screen and in object names, while the array starts at 0: row 1 is
    // tags[0] and row 96 is tags[95].
    for (int t = 1; t <= tag_count; ++t) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(tr("Радиометка %1 ").arg(t), this));
        Tag_labels &labels = tags[size_t(t - 1)];
        labels.visibility =
            value_label(out_of_range, QStringLiteral("tag_visibility_%1").arg(t), this);
        labels.battery = value_label(battery_ok, QStringLiteral("tag_battery_%1").arg(t), this);
        row->addWidget(labels.visibility);
        row->addWidget(labels.battery);
        layout->addLayout(row);
    }
}

void NRFBeaconsStateWidget::add_row(QVBoxLayout *layout, const QString &caption, QLabel *value)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, this));
    row->addWidget(value);
    layout->addLayout(row);
}

void NRFBeaconsStateWidget::dataChanged()
{
    // A call made while updates are off is dropped, not remembered: the labels keep their old text
    // until the next call with updates on.
    if (!can_be_updated)
        return;
    switch (read_u8(reader_state_param)) {
    case 1:
        reader_state->setText(tr("на связи"));
        break;
    case 2:
        reader_state->setText(tr("отключен в настройках"));
        break;
    // Any value other than 1 and 2, including 0, is shown as no connection.
    default:
        reader_state->setText(tr("нет связи"));
        break;
    }
    authorised_in_range->setText(read_u8(authorised_in_range_param) == 1 ? tr("да") : tr("нет"));

    const QString in_range = tr("в зоне видимости");
    const QString out_of_range = tr("не в зоне видимости");
    const QString battery_low = tr("батарея разряжена");
    const QString battery_ok = tr("батарея ок");
    // tag_count has to stay a multiple of 32: the division drops a remainder, and the rows beyond
    // the last full group would keep their first text.
    for (int group = 0; group < tag_count / 32; ++group) {
        // Groups 0, 1 and 2 read visibility from 1652, 1654 and 1656, and the battery mask from
        // 1653, 1655 and 1657.
        const auto visibility_param = uint16_t(first_visibility_param + 2 * group);
        const uint32_t visible = read_u32(visibility_param);
        const uint32_t low_battery = read_u32(uint16_t(visibility_param + 1));
        for (int bit = 0; bit < 32; ++bit) {
            // The lowest bit is the first tag of its group: bit 5 of group 1 is tags[37], shown as
            // tag 38.
            const Tag_labels &labels = tags[size_t(group * 32 + bit)];
            labels.visibility->setText(visible >> bit & 1u ? in_range : out_of_range);
            labels.battery->setText(low_battery >> bit & 1u ? battery_low : battery_ok);
        }
    }
}

void NRFBeaconsStateWidget::SetCanBeUpdated(bool can)
{
    // Turning updates on redraws nothing by itself; the text changes at the next dataChanged().
    can_be_updated = can;
}

uint32_t NRFBeaconsStateWidget::read_u32(uint16_t param_id) const
{
    uint8_t bytes[4] = {};
    record.copy_out(record.live_storage(param_id), bytes, sizeof bytes);
    return little_endian::read_u32(bytes);
}

uint8_t NRFBeaconsStateWidget::read_u8(uint16_t param_id) const
{
    uint8_t value = 0;
    record.copy_out(record.live_storage(param_id), &value, 1);
    return value;
}
