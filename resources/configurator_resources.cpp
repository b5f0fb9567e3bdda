/*
 * Registers three compiled-in Qt resource collections once per process, through a static local's
 * initializer.
 */
#include "configurator_resources.h"

#include <QtGlobal>

void init_configurator_resources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        Q_INIT_RESOURCE(labels);
        Q_INIT_RESOURCE(translations);
        return true;
    }();
    Q_UNUSED(registered)
}
