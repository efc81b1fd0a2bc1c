/*
 * Shows the file list and turns two gestures into signals: a double click asks for the list to be
 * cleared, and a drop hands over local paths. The view changes no rows itself; whoever is
 * connected does. All three drag handlers filter through localPaths, so a drag is accepted only
 * while it holds at least one local path.
 */
#include "converter/ui/file_list_view.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace goods::converter {
namespace {

QStringList localPaths(const QMimeData* mime) {
    QStringList paths;
    if (mime == nullptr || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls()) {
        // Other links are skipped one by one, so a mixed drop still delivers its local files and
        // folders.
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    }
    return paths;
}

}  // namespace

FileListView::FileListView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Every row is one line high, so the view never measures row contents, however many rows.
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Taken once from the font in force at construction: a font height of 15 gives rows of 19
    // pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(false);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler is not called, so QTableView's own double-click handling, including its
    // doubleClicked signal, does not take place.
    event->accept();
    emit clearRequested();
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    if (localPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    if (localPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void FileListView::dropEvent(QDropEvent* event) {
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit pathsDropped(paths);
}

}  // namespace goods::converter
