#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <vector>

class Device_config;
class QAbstractItemModel;
class QTreeView;
class State_item;

// Keeps the shown state page in step with the live values as the worker reads them. Items
// render from storage whenever they are painted, so only the view needs telling: a row is
// redrawn when its value changed, a column widens only when a text got wider, and a page that
// is not shown costs nothing (it renders afresh when it is shown).
//
// GUI thread only. Values arrive one by one (value_received, queued from the worker) and are
// taken in bursts at most every coalesce interval, so a fast unit cannot flood the window.
class State_page_refresher : public QObject
{
    Q_OBJECT
public:
    static constexpr int default_coalesce_ms = 40;

    explicit State_page_refresher(Device_config &record, QObject *parent = nullptr);

    // The state views of the current page set; the previous ones are forgotten.
    void set_views(const QList<QTreeView *> &views);
    void set_coalesce_ms(int ms) { coalesce_ms = ms; }

public slots:
    // Catalogue entry `index` was read from the unit: its rows are due.
    void value_received(int index);
    // A whole group was read: whatever is due is shown now.
    void group_finished();
    // Every row of the shown page is compared (a unit came or went, another page is shown).
    void refresh_all();

private:
    struct Value_row {
        State_item *item = nullptr;
        int index = -1; // catalogue entry; -1: a value the unit is never asked for
        QVariant shown;
    };
    struct Page {
        QPointer<QTreeView> view;
        QPointer<QAbstractItemModel> model; // the rows below belong to this model
        QVector<Value_row> rows;
    };

    void flush();
    void refresh(Page &page);
    void collect_rows(Page &page);
    void widen_if_needed(QTreeView *view, const State_item *item);
    static bool shown(const QTreeView *view);

    Device_config &record;
    std::vector<const uint8_t *> entry_storage; // storage of every catalogue entry, by index
    QVector<Page> pages;
    std::vector<bool> due;
    bool any_due = false;
    bool all_due = false;
    int coalesce_ms = default_coalesce_ms;
    QTimer flush_timer;
    QElapsedTimer since_flush;
};
