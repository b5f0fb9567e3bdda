#pragma once

#include "settings_schema.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class Device_config;
class QLineEdit;
class QMainWindow;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

// "Поиск настроек" above the settings pages (Ctrl+F): finds a setting by its caption, its
// section or its value as the pages show them in the current language, lists the matches
// (page › section › caption, value) and on a choice opens the page, scrolls to the editor,
// focuses it and highlights it for a moment. Type, arrows and Enter are enough.
// The index is made from the pages' bound editors, each named as the settings schema names the
// field it edits, so it always holds what the pages show. It is made when first searched after
// the pages were built; a page that makes its editors when first opened joins it then.
class Settings_search_controller : public QObject
{
    Q_OBJECT
public:
    using Language = std::function<int()>;

    // The field goes into `layout` just above `tabs`; the pages edit `record`'s settings in
    // `language` (0 Russian, 1 English).
    Settings_search_controller(QMainWindow *window, QVBoxLayout *layout, QTabWidget *tabs,
                               Device_config &record, Language language);

    // The pages were built anew.
    void follow_pages();
    // The pages show the record again.
    void follow_values();
    // Lists the settings `text` matches (the first 200 of them); how many it matches.
    int search(const QString &text);
    // Opens the setting of row `row` of the list.
    void choose(int row);

    QLineEdit *field() const { return search_field; }
    QTreeWidget *matches() const { return list; }
    // How many editors the index holds (it is made now if it is not yet).
    int indexed()
    {
        index_pages();
        return entries.size();
    }

signals:
    // The settings pages must be the ones shown.
    void settings_wanted();

private:
    struct Entry {
        QPointer<QWidget> bound;
        QWidget *editor = nullptr;
        int tab = -1;
        QString section;
        QString caption;
        QString words; // section and caption in lower case, what typing matches
    };

    bool eventFilter(QObject *watched, QEvent *event) override;
    void show_texts();
    void index_pages();
    void follow_tab(int tab);
    void index_tab(int tab);
    void add(QWidget *bound, const uint8_t *value, QWidget *editor, int tab);
    QString value_of(const Entry &entry) const;
    QString page_title(int tab) const;
    void open_at(const Entry &entry);
    void highlight(QWidget *bound);
    void fit_list_height();
    void step(int rows);

    QMainWindow *window;
    QTabWidget *tabs;
    Device_config &record;
    Language language;
    QHash<const uint8_t *, Schema_field> fields; // the unit type's, by their first byte
    bool indexed_pages = false;
    QLineEdit *search_field;
    QTreeWidget *list;
    QVector<Entry> entries;
    QVector<int> shown; // entry of each row of the list
};
