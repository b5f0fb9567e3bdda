/*
 * Adds no tab and returns nullptr, whatever it is given.
 */
#include "can_settings_page.h"

#include <QtGlobal>

QLabel *build_can_settings_page(const Settings_page_context &ctx, QTabWidget *tabs)
{
    Q_UNUSED(ctx)
    Q_UNUSED(tabs)
    return nullptr;
}
