#pragma once
// The rows of the main window's link list, for its list view. Window thread only: workers reach
// it through the window's calls.

#include "linkclient/core/link_list.h"

#include <QAbstractTableModel>

#include <span>
#include <string>
#include <deque>
#include <vector>

namespace goods::linkclient {

class LinkListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit LinkListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    std::size_t size() const { return rows_.size(); }
    // Numbered by their new positions, status empty.
    void appendLinks(std::span<const std::string> goodsIds);
    // "" past the end.
    std::string cell(std::size_t row, int column) const;
    // No effect past the end.
    void setCell(std::size_t row, int column, std::string_view text);
    void removeRowAt(std::size_t row);
    void clearRows();
    // Writes every row's serial as its position again (after a deletion).
    void renumber();

private:
    // A deque: appending a batch never moves the rows already held, so the window thread's time
    // per batch stays the same however long the list grows.
    std::deque<LinkRow> rows_;
};

}  // namespace goods::linkclient
