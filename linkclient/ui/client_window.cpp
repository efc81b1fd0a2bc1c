#include "linkclient/ui/client_window.h"

#include "common/ui/about.h"
#include "common/ui/anchored_geometry.h"
#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "common/ui/status_line.h"
#include "linkclient/core/account_queries.h"
#include "linkclient/core/client_window_view.h"
#include "linkclient/core/export_conversion.h"
#include "linkclient/core/export_writer.h"
#include "linkclient/core/link_list.h"
#include "linkclient/core/link_paste.h"
#include "linkclient/ui/export_window.h"
#include "linkclient/ui/link_list_model.h"
#include "linkclient/ui/records_window.h"
#include "linkclient/ui/settings_dialog.h"
#include "linkclient/ui/sign_in_dialog.h"
#include "linkclient/ui/window_texts.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <utility>

namespace goods::linkclient {

using ui::localToQString;

// The link list as the paste and the run see it: every operation on the window thread.
class ClientWindow::ListAccess final : public LinkList {
public:
    explicit ListAccess(ClientWindow& window) : window_(window) {}

    using LinkList::writeCell;
    std::size_t rowCount() override {
        std::size_t count = 0;
        window_.calls_.call([&] { count = window_.model_->size(); });
        return count;
    }
    void appendLinks(std::span<const std::string> goodsIds) override {
        window_.calls_.call([&] { window_.model_->appendLinks(goodsIds); });
    }
    std::string readCell(std::size_t row, int column) override {
        std::string text;
        window_.calls_.call([&] { text = window_.model_->cell(row, column); });
        return text;
    }
    void writeCell(std::size_t row, int column, std::string_view text, const std::stop_token& stop) override {
        // Tested again on the window thread: a stop clicked while this call was queued wins.
        window_.calls_.call([&] {
            if (!stop.stop_requested()) window_.model_->setCell(row, column, text);
        });
    }
    void showRow(std::size_t row) override {
        window_.calls_.call([&] {
            if (row < window_.model_->size()) window_.list_->scrollTo(window_.model_->index(static_cast<int>(row), 0));
        });
    }
    void deleteRow(std::size_t row) override {
        window_.calls_.call([&] { window_.model_->removeRowAt(row); });
    }
    void deleteAllRows() override {
        window_.calls_.call([&] { window_.model_->clearRows(); });
    }
    std::optional<std::size_t> selectedRow() override {
        std::optional<std::size_t> selected;
        window_.calls_.call([&] {
            const QModelIndex current = window_.list_->selectionModel()->currentIndex();
            if (current.isValid() && window_.list_->selectionModel()->isRowSelected(current.row(), {})) {
                selected = static_cast<std::size_t>(current.row());
            }
        });
        return selected;
    }

private:
    ClientWindow& window_;
};

// The window's operations beyond its list, for the paste and the run.
class ClientWindow::ViewAccess final : public ClientWindowView {
public:
    explicit ViewAccess(ClientWindow& window) : window_(window) {}

    std::string clipboardText() override {
        // The window takes what the clipboard holds; this worker converts it, which for a clipboard of
        // many thousand links is longer than a frame.
        ui::Desktop::ClipboardReading reading;
        window_.calls_.call([&] { reading = window_.desktop_.readClipboard(); });
        return reading ? reading() : std::string();
    }
    void setClipboardText(std::string_view text) override {
        window_.calls_.call([&] { window_.desktop_.setClipboardText(std::string(text)); });
    }
    void showMessage(std::string_view caption, std::string_view text) override {
        window_.calls_.call([&] { window_.desktop_.message(&window_, std::string(text), std::string(caption)); });
    }
    void showNotice(std::string_view text) override {
        window_.calls_.call([&] { window_.desktop_.notice(std::string(text)); });
    }
    void enableStart(bool enabled) override {
        window_.calls_.call([&] { window_.startButton_->setEnabled(enabled); });
    }
    void enableStop(bool enabled) override {
        window_.calls_.call([&] { window_.stopButton_->setEnabled(enabled); });
    }
    void showStatus(std::string_view text) override {
        window_.calls_.call([&] { window_.statusLine_->setFullText(localToQString(text)); });
    }

private:
    ClientWindow& window_;
};

class ClientWindow::PointsAccess final : public PointsView {
public:
    explicit PointsAccess(ClientWindow& window) : window_(window) {}

    void enablePoints(bool enabled) override {
        window_.calls_.call([&] { window_.pointsButton_->setEnabled(enabled); });
    }
    void showNotice(std::string_view text) override {
        window_.calls_.call([&] { window_.desktop_.notice(std::string(text)); });
    }

private:
    ClientWindow& window_;
};

// The export as its worker sees the window: the export window's button and progress bar while it
// is open, the folder browser and the notices always.
class ClientWindow::ExportAccess final : public ExportView {
public:
    explicit ExportAccess(ClientWindow& window) : window_(window) {}

    std::optional<std::filesystem::path> chooseFolder(std::string_view prompt) override {
        std::optional<std::filesystem::path> folder;
        window_.calls_.call([&] {
            QWidget* owner = window_.exportWindow_ ? static_cast<QWidget*>(window_.exportWindow_.data()) : &window_;
            folder = window_.desktop_.chooseFolder(owner, std::string(prompt));
        });
        return folder;
    }
    void setProgressMaximum(std::size_t maximum) override {
        window_.calls_.call([&] {
            window_.exportProgress_.maximum = maximum;
            window_.exportProgress_.position = 0;
            if (window_.exportWindow_) window_.exportWindow_->showProgress(maximum, 0);
        });
    }
    void setProgressPosition(std::size_t position) override {
        window_.calls_.call([&] {
            window_.exportProgress_.position = position;
            if (window_.exportWindow_) window_.exportWindow_->showProgress(window_.exportProgress_.maximum, position);
        });
    }
    // Posted, not waited for: the notice stays up to 5 s, and the conversion after the export and
    // the enabled "导出" need not wait for the user to read it; the result line keeps it anyway.
    void showNotice(std::string_view text) override {
        window_.calls_.post([&desktop = window_.desktop_, notice = std::string(text)] { desktop.notice(notice); });
    }
    void enableExport(bool enabled) override {
        window_.calls_.call([&] {
            if (window_.exportWindow_) window_.exportWindow_->enableExport(enabled);
        });
    }
    void showResult(std::string_view line) override {
        window_.calls_.call([&] {
            window_.exportResult_ = std::string(line);
            if (window_.exportWindow_) window_.exportWindow_->showResult(window_.exportResult_);
        });
    }

private:
    ClientWindow& window_;
};

ClientWindow::ClientWindow(ClientWindowSettings settings, QWidget* parent)
    : QWidget(parent),
      client_(std::move(settings.client)),
      settings_(std::move(settings.settings)),
      environment_(std::move(settings.environment)),
      desktop_(settings.desktop != nullptr ? *settings.desktop : ui::systemDesktop()),
      exportPause_(settings.exportPause) {
    buildControls();
    listAccess_ = std::make_unique<ListAccess>(*this);
    viewAccess_ = std::make_unique<ViewAccess>(*this);
    pointsAccess_ = std::make_unique<PointsAccess>(*this);
    exportAccess_ = std::make_unique<ExportAccess>(*this);
    // The run reads the client when it starts a request, so a changed setting applies to the next row.
    run_ = std::make_unique<ParseRun>(
        *listAccess_, *viewAccess_,
        [this](std::string_view goodsId, std::string_view batch, std::stop_token stop) {
            return currentClient().submitLink(goodsId, batch, std::move(stop));
        },
        [this](std::stop_token stop) { return fetchAccountRecords(currentClient(), std::move(stop)); },
        settings.rowPause, emitLater(&ClientWindow::runEnded));
}

ClientWindow::~ClientWindow() {
    stopEveryJob();
    // A worker may be waiting for this thread; closing the calls releases it, and from then on its
    // calls return at once, so it ends without this thread's help.
    calls_.close();
    run_.reset();
    jobs_.joinAll();
}

LinkListModel& ClientWindow::links() { return *model_; }

ServiceClient ClientWindow::currentClient() const {
    std::lock_guard lock(clientMutex_);
    return client_;
}

bool ClientWindow::isExporting() const { return jobs_.isRunning(exportJob_); }

void ClientWindow::buildControls() {
    const WindowTexts& texts = windowTexts();
    setWindowTitle(localToQString(texts.mainTitle));
    setGeometry(50, 50, 542, 659);
    // The controls' places were laid out for 12-pixel text; larger text would not fit them.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);

    auto* account = new QGroupBox(localToQString(texts.accountGroup), this);
    account->setObjectName(QStringLiteral("accountGroup"));
    account->setGeometry(90, 8, 342, 48);
    pointsButton_ = new QPushButton(localToQString(texts.pointsButton), account);
    pointsButton_->setObjectName(QStringLiteral("pointsButton"));
    pointsButton_->setGeometry(5, 17, 66, 23);
    recordsButton_ = new QPushButton(localToQString(texts.recordsButton), account);
    recordsButton_->setObjectName(QStringLiteral("recordsButton"));
    recordsButton_->setGeometry(88, 17, 66, 23);
    // In the gap between the records and the export buttons: where the service is and which
    // links count.
    settingsButton_ = new QPushButton(localToQString(texts.settingsButton), account);
    settingsButton_->setObjectName(QStringLiteral("settingsButton"));
    settingsButton_->setGeometry(175, 17, 66, 23);
    exportButton_ = new QPushButton(localToQString(texts.exportButton), account);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    exportButton_->setGeometry(261, 16, 66, 23);

    auto* linksGroup = new QGroupBox(localToQString(texts.linksGroup), this);
    linksGroup->setObjectName(QStringLiteral("linksGroup"));
    linksGroup->setGeometry(0, 61, 536, 520);
    model_ = new LinkListModel(this);
    list_ = new QTableView(linksGroup);
    list_->setObjectName(QStringLiteral("linkList"));
    list_->setModel(model_);
    list_->setGeometry(8, 16, 520, 488);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(18);
    list_->horizontalHeader()->setHighlightSections(false);
    const int widths[] = {50, 120, 340};
    for (int column = 0; column < 3; ++column) list_->setColumnWidth(column, widths[column]);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &ClientWindow::showLinksMenu);
    // The menu's paste and delete also answer the keys a desktop user tries first, in the list.
    pasteAction_ = new QAction(localToQString(texts.pasteEntry), list_);
    pasteAction_->setShortcut(QKeySequence::Paste);
    deleteAction_ = new QAction(localToQString(texts.deleteEntry), list_);
    deleteAction_->setShortcut(QKeySequence::Delete);
    for (QAction* action : {pasteAction_, deleteAction_}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        list_->addAction(action);
    }
    // "关于" at the end of the list's menu, and in the window's, which a right-click elsewhere opens.
    aboutAction_ = ui::makeAboutAction(*this, desktop_, texts.mainTitle);
    addAction(aboutAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(pasteAction_, &QAction::triggered, this, &ClientWindow::paste);
    connect(deleteAction_, &QAction::triggered, this, &ClientWindow::deleteSelectedLink);

    startButton_ = new QPushButton(localToQString(texts.startButton), this);
    startButton_->setObjectName(QStringLiteral("startButton"));
    startButton_->setGeometry(65, 589, 88, 38);
    stopButton_ = new QPushButton(localToQString(texts.stopButton), this);
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    stopButton_->setGeometry(368, 589, 88, 38);
    // Under the buttons, the width of the window: how far a run has come, what a paste skipped.
    statusLine_ = new ui::StatusLine(this);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusLine_->setGeometry(6, 634, 530, 20);

    // Grown, the links take the room; the account's buttons stay above them, the run's buttons
    // below them, "暂停工作" at the right, and the status line under them the whole width.
    new ui::AnchoredGeometry(*this, {
                                        {linksGroup, ui::allEdges},
                                        {list_, ui::allEdges},
                                        {startButton_, ui::bottomLeft},
                                        {stopButton_, ui::bottomRight},
                                        {statusLine_, ui::bottomWide},
                                    });

    connect(pointsButton_, &QPushButton::clicked, this, &ClientWindow::queryPoints);
    connect(recordsButton_, &QPushButton::clicked, this, &ClientWindow::openRecords);
    connect(settingsButton_, &QPushButton::clicked, this, &ClientWindow::openSettings);
    connect(exportButton_, &QPushButton::clicked, this, &ClientWindow::openExport);
    connect(startButton_, &QPushButton::clicked, this, &ClientWindow::startRun);
    connect(stopButton_, &QPushButton::clicked, this, &ClientWindow::stopRun);
}

void ClientWindow::showLinksMenu(const QPoint& at) {
    const WindowTexts& texts = windowTexts();
    QMenu menu(localToQString(texts.linksMenu), this);
    menu.setObjectName(QStringLiteral("linksMenu"));
    menu.addAction(pasteAction_);
    menu.addAction(localToQString(texts.clearEntry), this, &ClientWindow::clearLinks);
    menu.addAction(deleteAction_);
    menu.addSeparator();
    menu.addAction(localToQString(texts.resumeEntry), this, &ClientWindow::resumeRun);
    menu.addSeparator();
    menu.addAction(localToQString(texts.switchAccountEntry), this, &ClientWindow::switchAccount);
    menu.addSeparator();
    menu.addAction(aboutAction_);
    menu.exec(list_->viewport()->mapToGlobal(at));
}

void ClientWindow::paste() {
    if (closing_) return;
    jobs_.joinFinished();
    jobs_.start([this, prefix = settings_.linkPrefix](
                    std::stop_token stop) { pasteFromClipboard(*viewAccess_, *listAccess_, prefix, stop); },
                emitLater(&ClientWindow::pasteFinished));
}

void ClientWindow::clearLinks() { model_->clearRows(); }

void ClientWindow::deleteSelectedLink() {
    // The rule of deleteSelectedRow, with the serials rewritten in one model change instead of a
    // write per row, which a list of many thousand rows would feel.
    const std::optional<std::size_t> selected = listAccess_->selectedRow();
    if (!selected) return;
    model_->removeRowAt(*selected);
    model_->renumber();
}

void ClientWindow::startRun() {
    if (closing_) return;
    run_->start();
}

void ClientWindow::resumeRun() {
    if (closing_) return;
    run_->resume();
}

void ClientWindow::stopRun() { run_->stop(); }

void ClientWindow::queryPoints() {
    if (closing_) return;
    jobs_.joinFinished();
    jobs_.start([this, client = currentClient()](
                    std::stop_token stop) { queryPointsWorker(client, *pointsAccess_, std::move(stop)); },
                emitLater(&ClientWindow::pointsFinished));
}

void ClientWindow::openRecords() {
    if (closing_) return;
    RecordsWindow window(currentClient(), desktop_, this);
    emit recordsWindowShown(&window);
    window.exec();
}

void ClientWindow::openExport() {
    if (closing_) return;
    ExportWindow window(*this, this);
    exportWindow_ = &window;
    window.enableExport(!isExporting());
    window.showResult(exportResult_);
    if (isExporting()) window.showProgress(exportProgress_.maximum, exportProgress_.position);
    emit exportWindowShown(&window);
    window.exec();
    exportWindow_ = nullptr;
}

void ClientWindow::openSettings() {
    if (closing_) return;
    SettingsDialog dialog(settings_, environment_, desktop_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    settings_ = dialog.settings();
    std::lock_guard lock(clientMutex_);
    client_ = client_.withEndpoint({settings_.host, settings_.port});
}

void ClientWindow::switchAccount() {
    if (closing_) return;
    SignInDialog dialog(settings_, environment_, desktop_, this);
    emit signInShown(&dialog);
    if (dialog.exec() != QDialog::Accepted || closing_) return;
    // Rows left by the run belong to the account signed in before.
    run_->stop();
    settings_.host = dialog.settings().host;
    settings_.port = dialog.settings().port;
    settings_.accountName = dialog.settings().accountName;
    std::lock_guard lock(clientMutex_);
    client_ = ServiceClient({settings_.host, settings_.port}, dialog.accountName(), dialog.password(),
                            client_.replyBudgetBytes());
}

void ClientWindow::startExport(const std::string& batchNumberGbk, bool convertAfterwards) {
    if (closing_ || isExporting()) return;
    jobs_.joinFinished();
    const ExportSettings exportSettings{exportPause_};
    exportJob_ = jobs_.start(
        [this, client = currentClient(), batchNumberGbk, exportSettings, convertAfterwards](std::stop_token stop) {
            if (convertAfterwards) {
                exportAndConvert(client, batchNumberGbk, *exportAccess_, exportSettings, stop);
            } else {
                exportWorker(client, batchNumberGbk, *exportAccess_, exportSettings, stop);
            }
        },
        emitLater(&ClientWindow::exportFinished));
}

void ClientWindow::closeEvent(QCloseEvent* event) {
    const WindowTexts& texts = windowTexts();
    if (!closing_ && !desktop_.confirm(this, texts.closeQuestion, texts.closeQuestion)) {
        event->ignore();
        return;
    }
    // Nothing is waited for here: this may run inside a notice that a worker is waiting on. The
    // threads are joined when the window goes.
    closing_ = true;
    stopEveryJob();
    event->accept();
}

std::function<void()> ClientWindow::emitLater(void (ClientWindow::*signal)()) {
    return [this, signal] {
        QMetaObject::invokeMethod(
            this, [this, signal] { (this->*signal)(); }, Qt::QueuedConnection);
    };
}

void ClientWindow::stopEveryJob() {
    closing_ = true;
    run_->stop();
    jobs_.stopAll();
}

}  // namespace goods::linkclient
