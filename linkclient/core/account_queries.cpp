#include "linkclient/core/account_queries.h"

#include <algorithm>
#include <vector>

#include "common/text.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/service/service_client.h"

namespace goods::linkclient {

void queryPointsWorker(const ServiceClient& client, PointsView& view, std::stop_token stop) {
    view.enablePoints(false);
    const ServiceReply reply = client.queryPointsReply(stop);
    if (stop.stop_requested()) return;
    view.showNotice(reply.failure == WebFailure::DeadlinePassed ? replyDeadlineNotice(client.deadlines().query)
                                                                : pointsNotice(reply.text));
    view.enablePoints(true);
}

void RecordsQuery::run(const ServiceClient& client, RecordsView& view, std::stop_token stop) {
    loading_ = true;
    view.showLoading(true);
    const ServiceReply answer = client.queryRecordsReply(stop);
    if (stop.stop_requested()) {
        loading_ = false;
        return;
    }
    const std::string& reply = answer.text;
    if (answer.failure == WebFailure::DeadlinePassed) {
        view.showNotice(replyDeadlineNotice(client.deadlines().query));
    } else if (std::optional<std::vector<RecordRow>> rows = readRecords(reply)) {
        for (std::size_t first = 0; first < rows->size(); first += kRecordsBatchRows) {
            if (stop.stop_requested()) {
                loading_ = false;
                return;
            }
            const std::size_t count = std::min(kRecordsBatchRows, rows->size() - first);
            view.appendRecords(std::span<const RecordRow>(rows->data() + first, count), first + 1);
        }
    } else {
        view.showNotice(reply);
    }
    view.showLoading(false);
    loading_ = false;
}

RecordsAnswer fetchAccountRecords(const ServiceClient& client, std::stop_token stop) {
    // An HTTP error status says nothing of the records, whatever its body holds.
    constexpr int kFirstHttpErrorStatus = 400;
    ServiceReply reply = client.queryRecordsReply(stop);
    if (stop.stop_requested() || reply.failure != WebFailure::None || reply.httpStatus >= kFirstHttpErrorStatus) {
        return {std::nullopt, std::move(reply.text)};
    }
    // The text is parsed here, before the return moves it into the answer.
    std::optional<std::vector<RecordRow>> rows = readRecordsArray(reply.text);
    return {std::move(rows), std::move(reply.text)};
}

bool RecordsQuery::allowClose(RecordsView& view) const {
    if (!loading_) return true;
    view.showNotice(clientTexts().recordsLoadingNotice);
    return false;
}

std::string batchNumberToCopy(const std::optional<RecordRow>& selected) {
    return selected ? selected->number : std::string();
}

bool recordMatchesFilter(const RecordRow& row, std::string_view filterText) {
    if (filterText.empty()) return true;
    return findText(row.id, filterText, 1, true) > 0 || findText(row.number, filterText, 1, true) > 0;
}

}  // namespace goods::linkclient
