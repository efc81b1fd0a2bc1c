#pragma once
// The converter's window, "格式转换助手": the folder box and import, the layout drop-down and its
// example, start and stop of the conversion run, the file list, the line that says where the
// records go, and "关于" in its menu. The window only shows and forwards: the run is ConversionRun
// on a worker thread, which reaches the list and the buttons through the window's ConversionView,
// each operation carried out on the window thread while the worker waits.

#include "common/ui/window_calls.h"
#include "common/worker_set.h"
#include "converter/core/conversion_run.h"

#include <QObject>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace goods::ui {
class Desktop;
}

namespace goods::converter {

class FileListModel;
class FileListView;
class ImportJob;
struct ImportSources;

// Runs a conversion on the worker thread; the window's default is ConversionRun.
using ConversionRunner =
    std::function<ConversionSummary(ConversionView& view, const ConversionRunSettings& settings, std::stop_token stop)>;

struct ConverterWindowSettings {
    std::filesystem::path programFolder;  // examples and "转换成功目录" go here
    ui::Desktop* desktop = nullptr;       // notices, questions, folder browser, opening files; the real one when null
    ConversionRunner runner;              // ConversionRun when empty
};

class ConverterWindow final : public QWidget {
    Q_OBJECT

public:
    // Also prepares the program folder: creates "转换成功目录" and writes the example files.
    explicit ConverterWindow(ConverterWindowSettings settings, QWidget* parent = nullptr);
    // Stops the run and the imports and waits for their threads, which by then wait for nothing.
    ~ConverterWindow() override;

    FileListModel& fileList();
    // Imports dropped folders and files: the count question, then the rows.
    void importPaths(const std::vector<std::filesystem::path>& paths);
    bool isRunning() const { return current_ != nullptr; }

signals:
    void importFinished();
    // A run wrote a cell (emitted on the window thread, while the run waits).
    void cellWritten(int row, int column);
    // A run's row is done (emitted on the window thread, while the run waits).
    void rowConverted(int row);
    // A run's worker has ended, finished or stopped.
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class RunView;
    struct Run;

    void buildControls();
    void importFolder();
    void startImport(ImportSources sources);
    void openExample();
    void start();
    void stop();
    void clearList();
    void startRun();
    void writeCellFromRun(int row, int column, const std::string& text);
    void showRowLater(int row);
    void refreshList();
    void rowFinished(Run& run, int row, const std::string& status);
    void runEnded(Run* run, const ConversionSummary& summary);
    void showSummary(ConversionSummary summary);
    void clearSummary();

    std::filesystem::path programFolder_;
    ui::Desktop& desktop_;
    ConversionRunner runner_;

    FileListModel* model_ = nullptr;
    FileListView* list_ = nullptr;
    QLineEdit* folderBox_ = nullptr;
    QComboBox* layoutBox_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* exampleButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QLabel* summaryLine_ = nullptr;
    // A run's writes and scrolls reach the screen at this timer's pace rather than one by one.
    QTimer* refreshTimer_ = nullptr;
    int rowToShow_ = -1;

    std::vector<ImportJob*> imports_;
    // Stopped runs stay until their worker has ended.
    std::vector<std::unique_ptr<Run>> runs_;
    WorkerSet runWorkers_;
    Run* current_ = nullptr;
    bool startPending_ = false;  // the start notices are showing
    bool closing_ = false;

    QObject callReceiver_;  // before calls_, which must close before it goes
    ui::WindowCalls calls_{callReceiver_};
};

}  // namespace goods::converter
