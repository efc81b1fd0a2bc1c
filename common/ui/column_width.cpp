/*
 * Asks the view's own style for the size of a text-only cell, so the margins match what that style
 * draws.
 */
#include "common/ui/column_width.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace goods::ui {

int columnWidthToShow(const QTableView& view, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    // Without this flag the style would leave the text out of the measured size.
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const int cell = view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
    // A cell gives its last pixel to the grid line.
    return cell + (view.showGrid() ? 1 : 0);
}

}  // namespace goods::ui
