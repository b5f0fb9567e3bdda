#pragma once

#include <QObject>

// The object `name` below `parent`, as tests reach widgets by their object names. A missing one
// means the test no longer matches the window, so it stops the run there, naming it, instead
// of crashing later on a null pointer.
template <typename T> T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no widget %s", name);
    return found;
}
