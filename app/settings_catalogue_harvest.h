#pragma once

#include "settings_catalogue.h"

class MainWindow;

// Builds the settings pages of every known unit type in both languages and reads, from each
// bound widget, which bytes of which setting it edits and how: the catalogue that lets the
// command line show settings the way the pages do.
class Settings_catalogue_harvest
{
public:
    // Leaves `window` showing the last unit type in English.
    static Settings_catalogue harvest(MainWindow &window);
};
