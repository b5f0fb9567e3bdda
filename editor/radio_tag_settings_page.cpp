/*
 * Accepts the page context and tab widget and leaves both untouched.
 */
#include "radio_tag_settings_page.h"

#include <QtGlobal>

void build_radio_tag_settings_page(const Settings_page_context &ctx, QTabWidget *tabs)
{
    Q_UNUSED(ctx)
    Q_UNUSED(tabs)
}
