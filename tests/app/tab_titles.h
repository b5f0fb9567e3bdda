#pragma once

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
