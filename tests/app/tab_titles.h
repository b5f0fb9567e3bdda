#pragma once

#include "page_set_controller.h"

#include <QList>
#include <QStringList>
#include <QTabWidget>

// The titles of the pages, those of a tab holding tabs of its own (CAN) in its place.
inline QStringList tab_titles(QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) {
        if (auto *inner = qobject_cast<QTabWidget *>(tabs->widget(i)))
            titles << tab_titles(inner);
        else
            titles << tabs->tabText(i);
    }
    return titles;
}

// The tags of the same pages, in the same order: what each shows, in any language.
inline QList<Page_tag> tab_tags(QTabWidget *tabs)
{
    QList<Page_tag> tags;
    for (int i = 0; i < tabs->count(); ++i) {
        if (auto *inner = qobject_cast<QTabWidget *>(tabs->widget(i)))
            tags << tab_tags(inner);
        else
            tags << Page_set_controller::tag_of(tabs->widget(i));
    }
    return tags;
}

// The page of `tabs` tagged `tag`; nullptr when there is none.
inline QWidget *tab_with_tag(QTabWidget *tabs, Page_tag tag)
{
    const int index = Page_set_controller::index_of(tabs, tag);
    return index < 0 ? nullptr : tabs->widget(index);
}
