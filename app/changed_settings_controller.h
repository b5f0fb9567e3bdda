#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstdint>

class Device_config;
class QLabel;
class QStatusBar;
class QTabWidget;
class QWidget;
struct Outcome;

// Which settings differ from the reference the user last took them from: the unit's settings
// as last read, the file as loaded, or what a write left on the unit. Each bound editor whose
// bytes differ is marked (a "•" and bold caption, a colour, and its accessible description),
// each settings tab's title counts its own, and the status bar counts them all. An edit compares
// only the bytes of the editor it came from. "Отменить изменения" on an editor's context menu
// returns that editor, its page or every setting to the reference.
class Changed_settings_controller : public QObject
{
    Q_OBJECT
public:
    Changed_settings_controller(QTabWidget *settings_tabs, QStatusBar *status_bar,
                                Device_config &record, QObject *parent = nullptr);

    // Settings edited away from the reference.
    int count() const { return changed_total; }
    int count_on_tab(int tab) const;
    // The bound widget (line, switch/number or list editor) differs from the reference.
    bool is_changed(const QWidget *bound) const;

    // The record as it is now is the reference: read from the unit or loaded from a file.
    void take_baseline();
    // The settings image changes are measured against, and a way to put one back (new settings
    // shown again after a comparison with a unit: their defaults are the reference again).
    QByteArray reference() const { return baseline; }
    void take_reference(const QByteArray &image);
    // A settings read or a write ended: the reference follows what the unit now holds.
    void follow_outcome(const Outcome &outcome);
    // The pages were built anew: their editors are followed from now on.
    void follow_pages();
    // Every field is compared again: the record changed under the pages (a refresh).
    void recount();

    void revert_editor(QWidget *bound);
    void revert_tab(int tab);
    // Every setting, shown or not, returns to the reference.
    void revert_all();

signals:
    void count_changed(int count);
    // Fields were put back in the record: every page must show it again.
    void refresh_wanted();

private:
    struct Tracked {
        QPointer<QWidget> bound;
        QWidget *editor = nullptr;  // takes the focus and the context menu
        uint8_t *storage = nullptr; // the field in the record
        QLabel *caption = nullptr;
        QString caption_text; // unmarked
        int offset = 0;       // in the record's settings image
        int size = 0;
        int tab = -1;
        bool changed = false;
    };

    bool eventFilter(QObject *watched, QEvent *event) override;
    void follow_tab(int tab);
    void track(QWidget *bound, QWidget *editor, uint8_t *field, int size, int tab);
    void field_edited(int index);
    void set_changed(int index, bool changed);
    void show_mark(const Tracked &field);
    static void describe_change(QWidget *editor, bool changed);
    void show_counts();
    void keep_unit_values(const Outcome &outcome);
    void show_context_menu(int index, QWidget *editor, const QPoint &at);
    void put_back(const Tracked &field);

    QTabWidget *tabs;
    QLabel *total_label;
    Device_config &record;
    QByteArray baseline;
    QVector<Tracked> fields;
    // Offsets of the fields the user changed: they stay changed across a rebuild of the pages,
    // while any other difference a new editor finds is its own doing (a stored value it cannot
    // show, replaced by the nearest it can) and joins the reference.
    QSet<int> edited_offsets;
    QVector<QString> title_counts; // " (2)": what each tab's title has added
    QVector<int> per_tab;
    int changed_total = 0;
};
