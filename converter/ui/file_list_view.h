#pragma once
// The file list's view: a double-click anywhere on it asks to clear the list, and folders or files
// dropped onto it ask to be imported.

#include <QStringList>
#include <QTableView>

namespace goods::converter {

class FileListView final : public QTableView {
    Q_OBJECT

public:
    explicit FileListView(QWidget* parent = nullptr);

signals:
    void clearRequested();
    // Local paths of the dropped folders and files, in drop order.
    void pathsDropped(const QStringList& paths);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace goods::converter
