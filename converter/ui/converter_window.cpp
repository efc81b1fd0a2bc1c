#include "converter/ui/converter_window.h"

#include "common/file_system.h"
#include "common/ui/about.h"
#include "common/ui/anchored_geometry.h"
#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "common/ui/status_line.h"
#include "converter/core/converter_texts.h"
#include "converter/core/examples.h"
#include "converter/core/layout_table.h"
#include "converter/ui/file_list_model.h"
#include "converter/ui/file_list_view.h"
#include "converter/ui/import_job.h"
#include "converter/ui/window_texts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace goods::converter {

namespace fs = std::filesystem;
using ui::localToQString;
using ui::qStringToLocal;

namespace {
// How often a run's progress is painted: often enough to look live, seldom enough to cost little.
constexpr int listRefreshMilliseconds = 40;
}  // namespace

// One conversion run: its worker and what the window counted of it.
struct ConverterWindow::Run {
    WorkerSet::Id worker = 0;
    // Outcomes of the rows that were in the list when they finished (rows cleared away meanwhile
    // are not counted). Window thread only.
    ConversionSummary tally;
};

// The window as the run sees it. Every operation runs on the window thread while the worker waits;
// once the run has been stopped there, its operations do nothing, so after "暂停转换" no row is
// started and nothing more is written.
class ConverterWindow::RunView final : public ConversionView {
public:
    RunView(ConverterWindow& window, Run& run, std::stop_token stop)
        : window_(window), run_(run), stop_(std::move(stop)) {}

    int rowCount() override {
        int count = 0;
        onWindowThread([&] { count = window_.model_->rowCount(); });
        return count;
    }
    std::string readCell(int row, int column) override {
        std::string text;
        onWindowThread([&] { text = window_.model_->cell(row, column); });
        return text;
    }
    void writeCell(int row, int column, const std::string& text) override {
        onWindowThread([&] { window_.writeCellFromRun(row, column, text); });
    }
    void showRow(int row) override {
        onWindowThread([&] { window_.showRowLater(row); });
    }
    int layoutIndex() override {
        int index = -1;
        onWindowThread([&] { index = window_.layoutBox_->currentIndex(); });
        return index;
    }
    void enableStart(bool enabled) override {
        onWindowThread([&] { window_.startButton_->setEnabled(enabled); });
    }
    void showNotice(const std::string& text) override {
        onWindowThread([&] { window_.desktop_.notice(text); });
    }
    void openFolder(const std::string& folder) override {
        onWindowThread([&] { window_.desktop_.openPath(pathFromLocal(folder)); });
    }
    void rowFinished(int row, const std::string& status) override {
        onWindowThread([&] { window_.rowFinished(run_, row, status); });
    }
    std::string rowReadFailure(int row) override {
        std::string failure;
        onWindowThread([&] { failure = window_.model_->readFailure(row); });
        return failure;
    }

private:
    void onWindowThread(const std::function<void()>& operation) {
        if (stop_.stop_requested()) return;
        // Tested again on the window thread: a stop clicked while this call was queued wins.
        window_.calls_.call([&] {
            if (!stop_.stop_requested()) operation();
        });
    }

    ConverterWindow& window_;
    Run& run_;
    std::stop_token stop_;
};

ConverterWindow::ConverterWindow(ConverterWindowSettings settings, QWidget* parent)
    : QWidget(parent),
      programFolder_(std::move(settings.programFolder)),
      desktop_(settings.desktop != nullptr ? *settings.desktop : ui::systemDesktop()),
      runner_(std::move(settings.runner)) {
    if (!runner_) {
        runner_ = [](ConversionView& view, const ConversionRunSettings& runSettings, std::stop_token stop) {
            return ConversionRun(view, runSettings).run(std::move(stop));
        };
    }
    buildControls();

    // The result folder and the examples; a read-only folder is reported by the run, not here.
    const std::string results = pathToLocal(programFolder_ / pathFromLocal(converterTexts().resultFolderName));
    if (!directoryExists(results)) createDirectoryPath(results);
    writeExamples(pathToLocal(programFolder_));
}

ConverterWindow::~ConverterWindow() {
    closing_ = true;
    runWorkers_.stopAll();
    // Import workers never wait for this thread, so they end on their own once asked.
    for (ImportJob* job : imports_) delete job;
    imports_.clear();
    // A run worker may be waiting for this thread; closing the calls releases it, and from then on
    // its calls return at once, so it ends without this thread's help.
    calls_.close();
    runWorkers_.joinAll();
    runs_.clear();
}

FileListModel& ConverterWindow::fileList() { return *model_; }

void ConverterWindow::buildControls() {
    const WindowTexts& texts = windowTexts();
    setWindowTitle(localToQString(texts.title));
    setGeometry(50, 50, 748, 631);
    // The controls' places were laid out for 12-pixel text; larger text would not fit them.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);

    auto* group = new QGroupBox(localToQString(texts.groupCaption), this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setGeometry(2, 8, 734, 592);

    auto* folderLabel = new QLabel(localToQString(texts.folderLabel), group);
    folderLabel->setObjectName(QStringLiteral("folderLabel"));
    folderLabel->setGeometry(10, 22, 172, 16);

    folderBox_ = new QLineEdit(group);
    folderBox_->setObjectName(QStringLiteral("folderBox"));
    folderBox_->setGeometry(174, 21, 120, 16);

    importButton_ = new QPushButton(localToQString(texts.importButton), group);
    importButton_->setObjectName(QStringLiteral("importButton"));
    importButton_->setGeometry(298, 17, 56, 24);

    layoutBox_ = new QComboBox(group);
    layoutBox_->setObjectName(QStringLiteral("layoutBox"));
    layoutBox_->setGeometry(374, 19, 104, 20);
    layoutBox_->setEditable(false);
    // The layouts in index order, then "自动识别" at automaticLayoutIndex.
    for (const Layout& layout : layouts()) layoutBox_->addItem(localToQString(dropDownTextLocal(layout)));
    layoutBox_->addItem(localToQString(texts.automaticLayout));
    layoutBox_->setCurrentIndex(0);

    exampleButton_ = new QPushButton(localToQString(texts.exampleButton), group);
    exampleButton_->setObjectName(QStringLiteral("exampleButton"));
    exampleButton_->setGeometry(477, 17, 41, 24);

    startButton_ = new QPushButton(localToQString(texts.startButton), group);
    startButton_->setObjectName(QStringLiteral("startButton"));
    startButton_->setGeometry(560, 16, 64, 24);

    stopButton_ = new QPushButton(localToQString(texts.stopButton), group);
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    stopButton_->setGeometry(647, 16, 64, 24);

    model_ = new FileListModel(this);
    list_ = new FileListView(group);
    list_->setObjectName(QStringLiteral("fileList"));
    list_->setModel(model_);
    list_->setGeometry(8, 53, 712, 512);
    const int widths[] = {50, 150, 100, 400};
    for (int column = 0; column < 4; ++column) list_->setColumnWidth(column, widths[column]);

    auto* clearHint = new QLabel(localToQString(texts.clearHint), group);
    clearHint->setObjectName(QStringLiteral("clearHint"));
    clearHint->setGeometry(10, 559, 68, 19);

    // Under the list: what the last run did, so that a run over hundreds of files is summed up
    // without scrolling.
    summaryLine_ = new QLabel(group);
    summaryLine_->setObjectName(QStringLiteral("summaryLine"));
    summaryLine_->setGeometry(84, 567, 548, 19);

    // Read by nothing; it is part of the window as users know it.
    auto* unusedBox = new QLineEdit(localToQString(texts.unusedBoxText), group);
    unusedBox->setObjectName(QStringLiteral("unusedBox"));
    unusedBox->setGeometry(638, 560, 56, 16);

    // Under the frame, in the room the described layout leaves there: where the records go, which
    // for an installed program is not beside it.
    auto* resultFolder = new ui::StatusLine(this, Qt::ElideMiddle);
    resultFolder->setObjectName(QStringLiteral("resultFolderLine"));
    resultFolder->setGeometry(10, 606, 726, 19);
    const fs::path results = programFolder_ / pathFromLocal(converterTexts().resultFolderName);
    std::error_code error;
    const fs::path shownResults = fs::absolute(results, error);  // a --home given relative
    resultFolder->setFullText(localToQString(resultFolderLine(pathToLocal(error ? results : shownResults))));

    // "关于" in the window's menu, which a right-click anywhere but on the edit boxes opens.
    addAction(ui::makeAboutAction(*this, desktop_, texts.title));
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Grown, the list takes the room; the run's buttons stay at the right, the row under the
    // list at the bottom, the folder controls where they are.
    new ui::AnchoredGeometry(*this, {
                                        {group, ui::allEdges},
                                        {list_, ui::allEdges},
                                        {startButton_, ui::topRight},
                                        {stopButton_, ui::topRight},
                                        {clearHint, ui::bottomLeft},
                                        {summaryLine_, ui::bottomWide},
                                        {unusedBox, ui::bottomRight},
                                        {resultFolder, ui::bottomWide},
                                    });

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(listRefreshMilliseconds);
    connect(refreshTimer_, &QTimer::timeout, this, &ConverterWindow::refreshList);

    connect(importButton_, &QPushButton::clicked, this, &ConverterWindow::importFolder);
    // Enter in the folder box imports, as a typed path is usually followed by it.
    connect(folderBox_, &QLineEdit::returnPressed, this, &ConverterWindow::importFolder);
    connect(exampleButton_, &QPushButton::clicked, this, &ConverterWindow::openExample);
    connect(startButton_, &QPushButton::clicked, this, &ConverterWindow::start);
    connect(stopButton_, &QPushButton::clicked, this, &ConverterWindow::stop);
    connect(list_, &FileListView::clearRequested, this, &ConverterWindow::clearList);
    connect(list_, &FileListView::pathsDropped, this, [this](const QStringList& dropped) {
        std::vector<fs::path> paths;
        for (const QString& path : dropped) paths.push_back(ui::pathFromQString(path));
        importPaths(paths);
    });
}

void ConverterWindow::closeEvent(QCloseEvent* event) {
    // Nothing is waited for here: this may run inside a notice that a worker is waiting on. The
    // threads are joined when the window goes.
    closing_ = true;
    runWorkers_.stopAll();
    for (ImportJob* job : imports_) job->stop();
    event->accept();
}

void ConverterWindow::importFolder() {
    const WindowTexts& texts = windowTexts();
    const std::string typed = qStringToLocal(folderBox_->text());
    fs::path folder;
    if (typed.empty()) {
        // The chosen folder is not written back into the box.
        const std::optional<fs::path> chosen = desktop_.chooseFolder(this, texts.browseTitle);
        if (!chosen || chosen->empty()) {
            desktop_.notice(texts.noFolderNotice);
            return;
        }
        folder = *chosen;
    } else {
        folder = pathFromLocal(typed);
    }
    startImport({{folder}, {}});
}

void ConverterWindow::importPaths(const std::vector<fs::path>& paths) {
    if (paths.empty()) return;
    startImport({{}, paths});
}

void ConverterWindow::startImport(ImportSources sources) {
    // The last run's summary does not describe the list any more.
    clearSummary();
    ImportJob::Handlers handlers;
    handlers.listed = [this](ImportJob& job, std::size_t count) {
        const WindowTexts& texts = windowTexts();
        job.answer(!closing_ && desktop_.confirm(this, importQuestion(count), texts.countCaption));
    };
    handlers.filesRead = [this](std::vector<ImportedFile>&& files) { model_->appendFiles(std::move(files)); };
    handlers.finished = [this](ImportJob& job) {
        imports_.erase(std::remove(imports_.begin(), imports_.end(), &job), imports_.end());
        job.deleteLater();
        emit importFinished();
    };
    auto* job = new ImportJob(std::move(sources), std::move(handlers), this);
    imports_.push_back(job);
    job->start();
}

void ConverterWindow::openExample() {
    const ExampleToShow example = exampleToShow(layoutBox_->currentIndex(), programFolder_);
    switch (example.kind) {
        case ExampleToShow::Kind::nothing:
            return;
        case ExampleToShow::Kind::file:
            desktop_.openPath(example.path);
            return;
        case ExampleToShow::Kind::allExamples:
            // The folder opens in the file browser; where it cannot, the notice says where they are.
            if (!example.written) {
                desktop_.notice(examplesFailedNotice(pathToLocal(example.path)));
            } else if (!desktop_.openPath(example.path)) {
                desktop_.notice(examplesSavedNotice(pathToLocal(example.path)));
            }
            return;
    }
}

void ConverterWindow::start() {
    // A second click while the notices show, or while a run runs, starts nothing more.
    if (startPending_ || current_ != nullptr) return;
    startPending_ = true;
    const ConverterTexts& texts = converterTexts();
    desktop_.notice(texts.savedWhereNotice);
    if (!closing_) desktop_.notice(texts.opensFolderNotice);
    startPending_ = false;
    if (closing_ || current_ != nullptr) return;
    startRun();
}

void ConverterWindow::startRun() {
    auto run = std::make_unique<Run>();
    Run* started = run.get();
    current_ = started;
    runs_.push_back(std::move(run));
    startButton_->setEnabled(false);
    clearSummary();

    ConversionRunSettings settings;
    settings.programFolder = pathToLocal(programFolder_);
    started->worker = runWorkers_.start([this, started, settings = std::move(settings)](std::stop_token stop) {
        RunView view(*this, *started, stop);
        const ConversionSummary summary = runner_(view, settings, stop);
        // Its last act: the window joins it when this arrives.
        QMetaObject::invokeMethod(
            this, [this, started, summary] { runEnded(started, summary); }, Qt::QueuedConnection);
    });
}

void ConverterWindow::stop() {
    refreshList();
    if (current_ != nullptr) {
        runWorkers_.stop(current_->worker);
        ConversionSummary shown = current_->tally;
        shown.folderCreated = true;
        shown.stopped = true;
        showSummary(std::move(shown));
        current_ = nullptr;
    }
    startButton_->setEnabled(true);
}

void ConverterWindow::clearList() {
    model_->clear();
    rowToShow_ = -1;
    clearSummary();
}

void ConverterWindow::clearSummary() {
    summaryLine_->clear();
    summaryLine_->setToolTip({});
}

void ConverterWindow::writeCellFromRun(int row, int column, const std::string& text) {
    if (!model_->setCellQuietly(row, column, text)) return;
    if (!refreshTimer_->isActive()) refreshTimer_->start();
    emit cellWritten(row, column);
}

void ConverterWindow::showRowLater(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    rowToShow_ = row;
    if (!refreshTimer_->isActive()) refreshTimer_->start();
}

void ConverterWindow::refreshList() {
    refreshTimer_->stop();
    model_->refreshChanged();
    if (rowToShow_ >= 0 && rowToShow_ < model_->rowCount()) list_->scrollTo(model_->index(rowToShow_, 0));
    rowToShow_ = -1;
}

void ConverterWindow::rowFinished(Run& run, int row, const std::string& status) {
    if (row < model_->rowCount()) countOutcome(run.tally, status);
    emit rowConverted(row);
}

void ConverterWindow::runEnded(Run* run, const ConversionSummary& summary) {
    const auto found =
        std::find_if(runs_.begin(), runs_.end(), [&](const std::unique_ptr<Run>& known) { return known.get() == run; });
    if (found == runs_.end()) return;
    runWorkers_.join(run->worker);
    refreshList();
    if (run == current_) {
        current_ = nullptr;
        ConversionSummary shown = run->tally;
        shown.folderCreated = summary.folderCreated;
        shown.outputFolder = summary.outputFolder;
        showSummary(std::move(shown));
    }
    runs_.erase(found);
    emit runFinished();
}

void ConverterWindow::showSummary(ConversionSummary summary) {
    const QString line = localToQString(runSummaryText(summary));
    summaryLine_->setText(line);
    summaryLine_->setToolTip(line);
}

}  // namespace goods::converter
