// The account views of the main window: the points query ("查询积分") and the records query of the
// records window ("查询记录"), with the records window's close rule and "复制 批次编号". Both queries
// run on worker threads and reach their windows only through the views below. Texts are GBK.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "linkclient/service/service_replies.h"

namespace goods::linkclient {

class ServiceClient;

// What the points query needs of the main window.
class PointsView {
public:
    virtual ~PointsView() = default;
    virtual void enablePoints(bool enabled) = 0;  // "查询积分"
    virtual void showNotice(std::string_view text) = 0;
};

// "查询积分": the button disabled, the query, the notice "剩余积分：" + reply ("" when the request
// failed), the button enabled. A stop cancels the request and shows nothing more.
void queryPointsWorker(const ServiceClient& client, PointsView& view, std::stop_token stop = {});

// What the records query needs of the records window.
class RecordsView {
public:
    virtual ~RecordsView() = default;
    // Loading: the list hidden (the label "数据加载中_" shows through); not loading: the list shown.
    virtual void showLoading(bool loading) = 0;
    // Appends rows; the first of them is numbered firstSerial ("序号", from 1), the next ones after it.
    virtual void appendRecords(std::span<const RecordRow> rows, std::size_t firstSerial) = 0;
    virtual void showNotice(std::string_view text) = 0;
};

// How many records rows the query appends to the window in one call.
inline constexpr std::size_t kRecordsBatchRows = 500;

// The records window's query and the state its close handler reads.
class RecordsQuery {
public:
    // The worker: loading set and the list hidden; the query; a reply that parses fills the list
    // in array order, one that does not is shown whole in a notice; the list shown and loading
    // cleared. A stop cancels the request and ends the worker without writing more.
    void run(const ServiceClient& client, RecordsView& view, std::stop_token stop = {});

    bool loading() const { return loading_.load(); }
    // Marks the query as loading before its worker starts, so a close right after the window
    // opened is refused as well.
    void markStarting() { loading_ = true; }

    // The close request: refused, with the notice "数据加载中_", while the query runs.
    bool allowClose(RecordsView& view) const;

private:
    std::atomic<bool> loading_{false};
};

// The account's records as a run reads them before it sends again: the rows, or none when they
// cannot be had (no reply, an HTTP error status, a reply that is no records array), with the
// reply's text so that a refusal can be told apart.
struct RecordsAnswer {
    std::optional<std::vector<RecordRow>> rows{};
    std::string replyText{};
};

// The records query of "查询记录", read as above. A stop cancels the request and gives no rows.
RecordsAnswer fetchAccountRecords(const ServiceClient& client, std::stop_token stop = {});

// "复制 批次编号": the batch number of the selected record, the empty text with no selection.
std::string batchNumberToCopy(const std::optional<RecordRow>& selected);

// The records filter: true when the text is empty or found in the goods id or the batch number
// (letter case ignored), so one batch is found among thousands of records.
bool recordMatchesFilter(const RecordRow& row, std::string_view filterText);

}  // namespace goods::linkclient
