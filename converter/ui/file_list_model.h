#pragma once
// The converter's file list: one FileRow per imported file, holding the file's whole text. The
// "数据" column shows only a short preview, so that rows of megabytes cost the view nothing.

#include <QAbstractTableModel>

#include <deque>
#include <string>
#include <vector>

namespace goods::converter {

// An imported file before it becomes a row: its name (without folder) and its data text, GBK.
struct ImportedFile {
    std::string name;
    std::string data;
    // When the file was not read (it is larger than the converter takes): the status its row shows
    // and ends every run with, GBK; "" for a file read whole.
    std::string readFailure{};
};

struct FileRow {
    std::string number;  // its 0-based position when appended, plus 1, in decimal
    std::string name;    // GBK
    std::string data;    // GBK, the whole text
    std::string status;  // GBK
    std::string readFailure{};  // GBK, as the import found it
};

class FileListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int previewCharacters = 40;

    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Appends rows numbered on from the rows already there; the texts are moved in.
    void appendFiles(std::vector<ImportedFile>&& files);
    // A cell's text (the whole data for the data column); "" for a row or column that does not exist.
    std::string cell(int row, int column) const;
    // Why the row's file was not read at its import; "" when it was (or for a row that does not exist).
    std::string readFailure(int row) const;
    // Replaces a cell's text; a row or column that does not exist is left alone (false).
    bool setCell(int row, int column, std::string text);
    // The same, but the views hear of it only at the next refreshChanged(): a run writes thousands
    // of cells a second, and a repaint for each would slow it down several times.
    bool setCellQuietly(int row, int column, std::string text);
    // Tells the views of every cell set quietly since the last refresh.
    void refreshChanged();
    void clear();

private:
    bool storeCell(int row, int column, std::string text);

    // A deque: an import's batches never move the rows already held, so the window thread's time
    // per batch stays the same however long the list grows.
    std::deque<FileRow> rows_;
    // Cells set quietly and not yet announced: rows and columns from first to last.
    int changedFirstRow_ = -1;
    int changedLastRow_ = -1;
    int changedFirstColumn_ = 0;
    int changedLastColumn_ = 0;
};

}  // namespace goods::converter
