#pragma once
// The link client's main window, "Quenvo实时": the account buttons, the link list with its menu
// "导入链接" (which ends in "关于"), and start and stop of the parse run. The window only shows and forwards: the
// paste, the run, the queries and the export are the core's workers, which reach the list and the controls through the
// window's views, each operation carried out on the window thread while the worker waits. Closing asks "是否关闭"; OK
// stops every job at once.

#include "common/ui/window_calls.h"
#include "common/worker_set.h"
#include "linkclient/core/client_settings.h"
#include "linkclient/core/parse_run.h"
#include "linkclient/service/service_client.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class QAction;
class QMenu;
class QPushButton;
class QTableView;

namespace goods::ui {
class Desktop;
class StatusLine;
}

namespace goods::linkclient {

class ExportWindow;
class LinkListModel;

struct ClientWindowSettings {
    ServiceClient client;              // signed in
    ClientSettings settings;           // the link prefix; host and port as the client has them
    EnvironmentLookup environment;     // where the settings dialog saves
    ui::Desktop* desktop = nullptr;    // notices, questions, folder browser, clipboard; the real one when null
    std::chrono::milliseconds rowPause = kRowPause;
    std::chrono::milliseconds exportPause{100};
};

class ClientWindow final : public QWidget {
    Q_OBJECT

public:
    explicit ClientWindow(ClientWindowSettings settings, QWidget* parent = nullptr);
    // Stops every job and waits for its thread; by then none waits for this window.
    ~ClientWindow() override;

    LinkListModel& links();
    // The client as the settings now say; jobs take a copy when they start.
    ServiceClient currentClient() const;
    // The batch number of the latest start ("" before the first).
    std::string batchNumber() const { return run_->batchNumber(); }
    bool isExporting() const;

    // The actions behind the controls, as a click runs them.
    void paste();
    void clearLinks();
    void deleteSelectedLink();
    void resumeRun();
    void startRun();
    void stopRun();
    void queryPoints();
    void openRecords();
    void openExport();
    void openSettings();
    // "切换账号": the sign-in again; once it accepts, the run stops and every later request goes
    // under the new account.
    void switchAccount();
    // "导出" of the export window: the export runs on the main window's side, so closing the
    // export window does not stop it. With convertAfterwards ("导出后转换") the same worker then
    // converts the files it wrote and shows the summary after the export's notice.
    void startExport(const std::string& batchNumberGbk, bool convertAfterwards = false);

signals:
    // A worker of the window has ended (emitted on the window thread).
    void pasteFinished();
    void runEnded();  // a run's worker has ended, finished or stopped
    void pointsFinished();
    void exportFinished();
    void recordsWindowShown(QWidget* window);  // for tests: the modal records window is open
    void exportWindowShown(QWidget* window);   // for tests: the modal export window is open
    void signInShown(QWidget* dialog);         // for tests: the modal sign-in of "切换账号" is open

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class ListAccess;
    class ViewAccess;
    class PointsAccess;
    class ExportAccess;

    void buildControls();
    void showLinksMenu(const QPoint& at);
    void stopEveryJob();
    // A worker's last act: emits signal on the window thread, without waiting for it.
    std::function<void()> emitLater(void (ClientWindow::*signal)());

    mutable std::mutex clientMutex_;  // the run's worker reads the client while settings may change it
    ServiceClient client_;
    ClientSettings settings_;
    EnvironmentLookup environment_;
    ui::Desktop& desktop_;
    std::chrono::milliseconds exportPause_;

    LinkListModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QPushButton* pointsButton_ = nullptr;
    QPushButton* recordsButton_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    ui::StatusLine* statusLine_ = nullptr;  // the run's progress, the paste's note
    QAction* pasteAction_ = nullptr;   // "粘贴链接", also Ctrl+V in the list
    QAction* deleteAction_ = nullptr;  // "删除本行", also Delete in the list
    QAction* aboutAction_ = nullptr;   // "关于", the version
    QPointer<ExportWindow> exportWindow_;
    struct {
        std::size_t maximum = 0;
        std::size_t position = 0;
    } exportProgress_;  // kept for an export window opened again while the export runs
    std::string exportResult_;  // the latest export's result line, for an export window opened again

    std::unique_ptr<ListAccess> listAccess_;
    std::unique_ptr<ViewAccess> viewAccess_;
    std::unique_ptr<PointsAccess> pointsAccess_;
    std::unique_ptr<ExportAccess> exportAccess_;
    std::unique_ptr<ParseRun> run_;

    // The pastes, the points queries and the exports; ended ones stay until they are joined.
    WorkerSet jobs_;
    WorkerSet::Id exportJob_ = 0;  // one export runs at a time
    bool closing_ = false;

    QObject callReceiver_;  // before calls_, which must close before it goes
    ui::WindowCalls calls_{callReceiver_};
};

}  // namespace goods::linkclient
