#pragma once

#include "state_item_desc.h"

#include <QStandardItem>

// A tree item that renders a live value straight from the record's storage whenever a view
// asks, so a repaint always shows the latest bytes. Label items just show their text.
class State_item : public QStandardItem
{
public:
    explicit State_item(const QString &text);
    explicit State_item(const State_item_desc &item);

    QVariant data(int role = Qt::UserRole + 1) const override;

    // The live value this item renders; nullptr for a label.
    const uint8_t *value_storage() const { return desc.value; }
    // Tells the views that the rendered value changed, so that they redraw this cell.
    void value_changed() { emitDataChanged(); }

private:
    size_t bytes_read() const;
    QVariant render_value() const;
    QVariant render_number(const uint8_t *bytes) const;
    QVariant render_on_off(const uint8_t *bytes) const;

    State_item_desc desc;
    QString label_text;
};
