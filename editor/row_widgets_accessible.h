#pragma once

class QAbstractItemView;

// Screen readers and the item views whose rows hold widgets (the settings pages' editors, the
// state pages' command buttons). Qt describes an item view to them as a table of cells and
// leaves out every widget placed in a cell, so those editors and buttons cannot be reached at
// all. A view marked here is described as what it shows instead: its rows in the order they
// are drawn, each as the widgets it holds, or, for a row without widgets, as one item naming
// its texts (a section title, expandable, or a live value: "Тип устройства: 41").
namespace row_widgets_accessible
{

// Marks the view; installs the description once for the program.
void expose(QAbstractItemView *view);

} // namespace row_widgets_accessible
