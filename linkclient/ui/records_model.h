#pragma once
// The rows of the records window, with the filter that shows only the records whose goods id or
// batch number holds the filter text. Window thread only.

#include "linkclient/service/service_replies.h"

#include <QAbstractTableModel>

#include <optional>
#include <span>
#include <string>
#include <deque>
#include <vector>

namespace goods::linkclient {

class RecordsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RecordsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Rows of the reply; the first is numbered firstSerial.
    void appendRecords(std::span<const RecordRow> rows, std::size_t firstSerial);
    void setFilter(std::string filterTextGbk);
    // The record shown at a row of the view; none past the end.
    std::optional<RecordRow> recordAt(int row) const;
    std::size_t recordCount() const { return records_.size(); }

private:
    struct Numbered {
        std::size_t serial;
        RecordRow record;
    };
    // Deques: a batch of records arriving never moves those already held.
    std::deque<Numbered> records_;
    std::deque<std::size_t> shown_;  // indexes into records_, in order
    std::string filter_;
};

}  // namespace goods::linkclient
