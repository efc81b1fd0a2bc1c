/*
 * Serves a flat table of imported files to Qt views, keeping every text in GBK and converting to
 * QString only when a view asks. Rows are added at the end in batches and leave only all together,
 * so a row number keeps naming the same file until the list is cleared. Cell writes share one
 * storing step and differ in when the views hear of them: at once, or later as one rectangle
 * covering all the quiet writes.
 */
#include "converter/ui/file_list_model.h"

#include "common/ui/qt_text.h"
#include "converter/core/conversion_run.h"
#include "converter/ui/window_texts.h"

#include <algorithm>

namespace goods::converter {

using ui::localPreview;
using ui::localToQString;

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children; data() and the bounds
    // checks below call this without a parent to get the real count.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // A valid index never has a negative row, so the upper bound is enough; it catches an index
    // kept from before the list was cleared.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const FileRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case numberColumn:
            return localToQString(row.number);
        case nameColumn:
            return localToQString(row.name);
        case dataColumn:
            // The limit passed is 40 characters for the cell and 4 * 40 = 160 for the tooltip, so
            // neither asks for the whole text.
            return localPreview(row.data, role == Qt::DisplayRole ? previewCharacters : 4 * previewCharacters);
        case statusColumn:
            return localToQString(row.status);
        default:
            return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const WindowTexts& texts = windowTexts();
    switch (section) {
        case numberColumn:
            return localToQString(texts.numberTitle);
        case nameColumn:
            return localToQString(texts.nameTitle);
        case dataColumn:
            return localToQString(texts.dataTitle);
        case statusColumn:
            return localToQString(texts.statusTitle);
        default:
            return {};
    }
}

void FileListModel::appendFiles(std::vector<ImportedFile>&& files) {
    // An empty batch would give a last row before the first one, a range beginInsertRows() must
    // not get.
    if (files.empty()) return;
    const int first = rowCount();
    // Both ends are inclusive: with 3 rows held and 2 files coming, the new rows are 3 to 4. The
    // announcement has to come before rows_ grows.
    beginInsertRows({}, first, first + static_cast<int>(files.size()) - 1);
    for (ImportedFile& file : files) {
        // A file that was not read says so in its row at once.
        std::string status = file.readFailure;
        // The size is read before the row goes in, so an empty list starts at "1". The status is a
        // copy because the failure text is kept in its own field, where later status writes do not
        // reach it.
        rows_.push_back({std::to_string(rows_.size() + 1), std::move(file.name), std::move(file.data),
                         std::move(status), std::move(file.readFailure)});
    }
    endInsertRows();
}

// Returns a copy, so the text stays valid when the row changes or goes; for the data column that
// is a copy of the whole file text.
std::string FileListModel::cell(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    const FileRow& fileRow = rows_[static_cast<std::size_t>(row)];
    switch (column) {
        case numberColumn:
            return fileRow.number;
        case nameColumn:
            return fileRow.name;
        case dataColumn:
            return fileRow.data;
        case statusColumn:
            return fileRow.status;
        default:
            return {};
    }
}

std::string FileListModel::readFailure(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return rows_[static_cast<std::size_t>(row)].readFailure;
}

// Stores without telling the views, so a caller that gets true still has to announce the cell.
// False means nothing was changed.
bool FileListModel::storeCell(int row, int column, std::string text) {
    if (row < 0 || row >= rowCount()) return false;
    FileRow& fileRow = rows_[static_cast<std::size_t>(row)];
    switch (column) {
        case numberColumn:
            fileRow.number = std::move(text);
            return true;
        case nameColumn:
            fileRow.name = std::move(text);
            return true;
        case dataColumn:
            fileRow.data = std::move(text);
            return true;
        case statusColumn:
            fileRow.status = std::move(text);
            return true;
        default:
            return false;
    }
}

bool FileListModel::setCell(int row, int column, std::string text) {
    if (!storeCell(row, column, std::move(text))) return false;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::ToolTipRole});
    return true;
}

bool FileListModel::setCellQuietly(int row, int column, std::string text) {
    if (!storeCell(row, column, std::move(text))) return false;
    // A first row of -1 means nothing is pending. Otherwise the rectangle widens: writes to row 2,
    // column 3 and row 7, column 2 leave rows 2 to 7 and columns 2 to 3, so cells in between are
    // repainted too.
    if (changedFirstRow_ < 0) {
        changedFirstRow_ = changedLastRow_ = row;
        changedFirstColumn_ = changedLastColumn_ = column;
    } else {
        changedFirstRow_ = std::min(changedFirstRow_, row);
        changedLastRow_ = std::max(changedLastRow_, row);
        changedFirstColumn_ = std::min(changedFirstColumn_, column);
        changedLastColumn_ = std::max(changedLastColumn_, column);
    }
    return true;
}

void FileListModel::refreshChanged() {
    if (changedFirstRow_ < 0) return;
    const int last = std::min(changedLastRow_, rowCount() - 1);
    if (last >= changedFirstRow_) {
        emit dataChanged(index(changedFirstRow_, changedFirstColumn_), index(last, changedLastColumn_),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
    // Resetting the rows is enough, as the next quiet write sets the columns afresh.
    changedFirstRow_ = changedLastRow_ = -1;
}

void FileListModel::clear() {
    beginResetModel();
    // The pending rectangle names rows that are about to go; kept, it would be announced against
    // whatever rows are imported next.
    changedFirstRow_ = changedLastRow_ = -1;
    rows_.clear();
    rows_.shrink_to_fit();
    endResetModel();
}

}  // namespace goods::converter
