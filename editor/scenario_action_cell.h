#pragma once

#include <QFrame>
#include <QList>

#include <cstdint>
#include <functional>

class Device_config;
class QWidget;

// The action part of one scenario (bytes 15..48 of its element): outputs to
// switch, an SMS, a photo and the CAN actions, as far as the unit type has
// them, each a widget bound to its byte.
//
// The unit may hold action bytes that the widgets cannot show (an output this
// unit type does not have, a switch byte other than 0 or 1). Showing the
// element keeps them as they are: a byte changes only when the user changes its
// widget.
class scenario_action_cell : public QFrame
{
    Q_OBJECT
public:
    static constexpr int first_action_byte = 15;
    static constexpr int element_size = 49;

    scenario_action_cell(int32_t scenario_index, Device_config &record, QWidget *parent = nullptr);

public slots:
    // Shows the element's action bytes in every widget.
    void Get_data();

private:
    void keeping_action_bytes(const std::function<void()> &show);
    void add_widgets();
    uint8_t *byte_at(int offset) const;

    const int32_t scenario_index;
    Device_config &record;
    uint8_t *element;
    QList<QWidget *> bound; // the widgets bound to the element, in layout order
};
