#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class MainWindow;

// Everything the state and settings pages of the window show for one unit type in one language,
// as lines of text in the order a reader meets them: tabs, tree rows with their cells, captions,
// and every editor with its accessible name, tooltip, range or list entries, the value it
// shows and the bytes of the record it edits. Two builds of the pages that a user could not
// tell apart give the same lines; kept as test data, they hold the pages still while the code
// that makes them changes.
namespace page_inventory
{

// Builds the window's pages for `unit_type` in `language` (0 Russian, 1 English) over the
// record's fixed settings and live values below, shows every tab (so that pages made on first
// showing are made) and lists them.
QStringList take(MainWindow &window, uint8_t unit_type, int language);

} // namespace page_inventory
