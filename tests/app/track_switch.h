#pragma once

#include "check_edit_widget.h"
#include "device_config.h"
#include "mainwindow.h"
#include "named_child.h"
#include "page_set_controller.h"

#include <QTabWidget>

#include <cstdint>

// The switch bound to setting `id` on the track page of the window; nullptr when it has none.
inline check_edit_widget *track_switch(MainWindow &window, uint16_t id)
{
    QTabWidget *tabs = child<QTabWidget>(&window, "sysSettingsTabs");
    QWidget *page = tabs->widget(Page_set_controller::index_of(tabs, Page_tag::settings_track));
    const uint8_t *field = Device_config::shared().find_setting(id, 0).storage;
    for (check_edit_widget *w : page->findChildren<check_edit_widget *>())
        if (w->descriptor().value == field && w->check_box())
            return w;
    return nullptr;
}
