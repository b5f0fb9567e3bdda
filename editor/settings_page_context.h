#pragma once

class Device_config;
class QObject;
class QWidget;
class Settings_views;

// What every settings page builder gets from the page-set rebuild.
struct Settings_page_context {
    Device_config *record;
    QWidget *container;    // parent of every widget of the page set
    QObject *holder;       // parent of every item model
    Settings_views *views; // connect its update_set_views() to each widget's Get_data()
    int language;          // 0 Russian, 1 English
};
