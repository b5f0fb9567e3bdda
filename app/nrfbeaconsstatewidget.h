#pragma once

#include <QWidget>

#include <array>

class Device_config;
class QLabel;
class QVBoxLayout;

// The radio-tag reader's live state: whether the reader is online, whether an authorised tag
// is in range, and per tag whether it is in range and whether its battery is low. It renders
// only while its tab is the current one (SetCanBeUpdated), so a hidden page costs nothing.
class NRFBeaconsStateWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int tag_count = 96; // rows shown whatever the unit's tag count

    explicit NRFBeaconsStateWidget(QWidget *parent = nullptr);
    NRFBeaconsStateWidget(Device_config &record, QWidget *parent = nullptr);

public slots:
    void dataChanged();
    void SetCanBeUpdated(bool can);

private:
    struct Tag_labels {
        QLabel *visibility = nullptr;
        QLabel *battery = nullptr;
    };

    void add_row(QVBoxLayout *layout, const QString &caption, QLabel *value);
    uint32_t read_u32(uint16_t param_id) const;
    uint8_t read_u8(uint16_t param_id) const;

    Device_config &record;
    bool can_be_updated = false;
    QLabel *reader_state = nullptr;
    QLabel *authorised_in_range = nullptr;
    std::array<Tag_labels, tag_count> tags{};
};
