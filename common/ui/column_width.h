// How wide a table's column must be for a text to show whole, not cut short with "…".
#pragma once

#include <QString>

class QTableView;

namespace goods::ui {

// The text in the view's font, the style's margins around a cell's text and the grid line.
int columnWidthToShow(const QTableView& view, const QString& text);

}  // namespace goods::ui
