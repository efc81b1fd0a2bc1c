#pragma once
// The records window, "记录": the account's submissions, queried anew each time it opens. While
// the query runs the list is hidden (the label "数据加载中_" shows through) and the window refuses
// to close. Menu "操作" → "复制 批次编号"; a filter field finds a goods id or a batch number.

#include "common/ui/window_calls.h"
#include "common/worker_set.h"
#include "linkclient/core/account_queries.h"
#include "linkclient/service/service_client.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QTableView;

namespace goods::ui {
class Desktop;
}

namespace goods::linkclient {

class RecordsModel;

class RecordsWindow final : public QDialog {
    Q_OBJECT

public:
    // Starts the records query at once.
    RecordsWindow(ServiceClient client, ui::Desktop& desktop, QWidget* parent = nullptr);
    // Stops the query and waits for its worker, which by then waits for nothing.
    ~RecordsWindow() override;

    RecordsModel& records();
    bool isLoading() const { return query_.loading(); }
    // "复制 批次编号" for the selected row.
    void copyBatchNumber();

signals:
    void loadingFinished();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class ViewAccess;

    void showMenu(const QPoint& at);

    ui::Desktop& desktop_;
    RecordsModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QLabel* loadingLabel_ = nullptr;
    QLineEdit* filter_ = nullptr;
    RecordsQuery query_;
    std::unique_ptr<ViewAccess> access_;
    QObject callReceiver_;  // before calls_, which must close before it goes
    ui::WindowCalls calls_{callReceiver_};
    WorkerSet worker_;  // the query; joined once the calls are closed
};

}  // namespace goods::linkclient
