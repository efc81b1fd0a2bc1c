// The converter window on the offscreen platform: its controls, the program folder at start, the
// import, the run with its notices, stop, clear and close during a run, "自动识别" and "示例".

#include "converter/ui/converter_window.h"
#include "common/encoding.h"
#include "common/file_system.h"
#include "common/text.h"
#include "common/ui/qt_text.h"
#include "common/ui/status_line.h"
#include "common/ui/translations.h"
#include "converter/core/converter_texts.h"
#include "converter/core/examples.h"
#include "converter/core/layout_table.h"
#include "converter/core/row_conversion.h"
#include "converter/core/source_files.h"
#include "converter/ui/file_list_model.h"
#include "tests/support/anchored_growth.h"
#include "tests/support/context_menu.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/file_bytes.h"
#include "tests/support/folder_listing.h"
#include "tests/support/gbk_text.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/thread_gate.h"
#include "tests/support/widget_caption.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace goods::converter {

namespace fs = std::filesystem;
using test::FakeDesktop;
using test::fileBytes;
using test::filesUnder;
using test::gbk;
using test::TemporaryFolder;
using test::writeBytes;

namespace {

constexpr int patience = 60000;  // ms; only a hang ever waits this long

// For texts on the Qt side. Texts compared with the core's std::string values go through gbk()
// instead.
QString qs(const char* utf8) { return QString::fromUtf8(utf8); }

// Passes every operation on to the window's view; lets a test act at chosen points of the run.
class WatchedView final : public ConversionView {
public:
    explicit WatchedView(ConversionView& inner) : inner_(inner) {}
    // The hooks run on the thread that calls the view, which is the run's worker, and an unset
    // hook is skipped. beforeEachCall comes ahead of the inner call, afterWrite and afterRow come
    // once it has returned, and beforeShow comes just before the inner showRow.
    std::function<void(int row, const std::string& status)> afterWrite;
    std::function<void(int row)> afterRow;
    std::function<void(int row)> beforeShow;
    std::function<void()> beforeEachCall;
    // Written by the worker and read by the test thread, hence atomic. It stays at -2 if the run
    // never asks for the layout; a QComboBox index is never below -1.
    std::atomic<int> layoutSeen{-2};

    // The comma operator runs before() first and then returns the inner view's value, so the hook
    // can hold up the worker ahead of any effect on the window.
    int rowCount() override { return before(), inner_.rowCount(); }
    std::string readCell(int row, int column) override { return before(), inner_.readCell(row, column); }
    void writeCell(int row, int column, const std::string& text) override {
        before();
        inner_.writeCell(row, column, text);
        if (afterWrite) afterWrite(row, text);
    }
    void showRow(int row) override {
        before();
        // Called before the window hears of the row, so a stop made in this hook reaches the
        // window first and the window itself has to turn the row away.
        if (beforeShow) beforeShow(row);
        inner_.showRow(row);
    }
    int layoutIndex() override {
        before();
        layoutSeen = inner_.layoutIndex();
        return layoutSeen;
    }
    void enableStart(bool enabled) override { before(), inner_.enableStart(enabled); }
    void showNotice(const std::string& text) override { before(), inner_.showNotice(text); }
    void openFolder(const std::string& folder) override { before(), inner_.openFolder(folder); }
    void rowFinished(int row, const std::string& status) override {
        before();
        inner_.rowFinished(row, status);
        if (afterRow) afterRow(row);
    }
    std::string rowReadFailure(int row) override { return before(), inner_.rowReadFailure(row); }

private:
    void before() {
        if (beforeEachCall) beforeEachCall();
    }
    // Held by reference and not owned: once the run's view is gone, this object may be kept for
    // layoutSeen but must not be called.
    ConversionView& inner_;
};

// Clicks a button from a worker, as the user would meanwhile: on the window thread, waiting for it.
void clickFromWorker(QPushButton* button) {
    // Blocks the worker until the click has been handled completely. Called on the window's own
    // thread it would deadlock, since that thread would wait for itself.
    QMetaObject::invokeMethod(button, &QPushButton::click, Qt::BlockingQueuedConnection);
}

// The path inside "成功/保存成功→→[" path "]".
fs::path savedPath(const std::string& status) {
    const ConverterTexts& texts = converterTexts();
    if (!isSavedStatus(status)) return {};
    // Cuts the prefix and the suffix off by their byte lengths. With a prefix of 18 bytes and a
    // suffix of 1, a status of 39 bytes gives the 20 bytes from offset 18. A status that is not a
    // saved one has already returned an empty path.
    return pathFromLocal(
        status.substr(texts.savedPrefix.size(), status.size() - texts.savedPrefix.size() - texts.savedSuffix.size()));
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test slot, and for each row of its _data
// table, so every row starts with a new folder, desktop and window. Tests call makeWindow()
// themselves, because some must prepare files or choose another program folder first.
class ConverterWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TemporaryFolder> scratch_;
    // The window gets this as a raw pointer, so it must outlive window_.
    std::unique_ptr<FakeDesktop> desktop_;
    std::unique_ptr<ConverterWindow> window_;
    // Made by the runner and replaced at each run. It outlasts the run so that a test can still
    // read layoutSeen.
    std::unique_ptr<WatchedView> watched_;
    // Counted up in the runner and read by the test thread, hence atomic.
    std::atomic<int> runs_{0};
    // Set by a test before the window is made: how the runner's view is watched.
    std::function<void(WatchedView&)> watch_;

    // The fixture does not create this folder. The window makes it at start, and a test that puts
    // files there earlier has to create it first.
    fs::path home() const { return scratch_->path() / "program"; }
    fs::path resultFolder() const { return home() / pathFromLocal(converterTexts().resultFolderName); }

    // Builds the window with the fake desktop and a runner that puts a WatchedView between the
    // real ConversionRun and the window's view. The window is not shown; tests that depend on
    // resizing, painting or menus call show() themselves.
    ConverterWindow& makeWindow(const fs::path& programFolder) {
        ConverterWindowSettings settings;
        settings.programFolder = programFolder;
        settings.desktop = desktop_.get();
        settings.runner = [this](ConversionView& view, const ConversionRunSettings& runSettings, std::stop_token stop) {
            ++runs_;
            watched_ = std::make_unique<WatchedView>(view);
            // The hooks are set before run() starts, so the worker never sees them change while it
            // uses them.
            if (watch_) watch_(*watched_);
            return ConversionRun(*watched_, runSettings).run(std::move(stop));
        };
        window_ = std::make_unique<ConverterWindow>(std::move(settings));
        return *window_;
    }
    ConverterWindow& makeWindow() { return makeWindow(home()); }

    template <class T>
    T* control(const char* name) const {
        T* found = window_->findChild<T*>(QString::fromLatin1(name));
        // QVERIFY returns without a value and so cannot stand in a function that returns a
        // pointer. qFatal ends the program instead of letting a null pointer go on into the test.
        if (found == nullptr) qFatal("no control %s", name);
        return found;
    }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }

    fs::path writeSources(const char* folderName, int count, const std::string& text) {
        const fs::path folder = scratch_->path() / folderName;
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            char name[32];
            // Three digits keep name order equal to number order up to row-999, so after an import
            // of this folder alone row 7 of the list is row-007.txt.
            std::snprintf(name, sizeof name, "row-%03d.txt", i);
            writeBytes(folder / name, text);
        }
        return folder;
    }

    // Types the folder and clicks import, with the desktop's default answer accepting the count
    // question. Returns false on a timeout. QSignalSpy::wait counts signals that arrive while it
    // waits, so this relies on the import finishing through the event loop and not inside click().
    bool importFolder(const fs::path& folder) {
        control<QLineEdit>("folderBox")->setText(ui::pathToQString(folder));
        QSignalSpy imported(window_.get(), &ConverterWindow::importFinished);
        button("importButton")->click();
        return imported.wait(patience);
    }

    // True means that the run ended, not that it succeeded: runFinished also comes after a stop or
    // when the result folder cannot be made. Tests check statuses, files and the summary for the
    // outcome.
    bool runToEnd() {
        QSignalSpy finished(window_.get(), &ConverterWindow::runFinished);
        button("startButton")->click();
        return finished.wait(patience);
    }

    // Reads the stored cells and not the displayed ones, so a large text comes back whole and in
    // the core's encoding.
    std::vector<std::string> column(int column) const {
        std::vector<std::string> cells;
        for (int row = 0; row < window_->fileList().rowCount(); ++row)
            cells.push_back(window_->fileList().cell(row, column));
        return cells;
    }

private slots:
    void initTestCase() {
        // scripts/install-deps installs Qt's Chinese texts; without them this must not pass.
        QVERIFY2(ui::loadQtTranslations(), qPrintable(ui::qtTranslationFolders().join(QStringLiteral(", "))));
    }

    void init() {
        scratch_ = std::make_unique<TemporaryFolder>();
        desktop_ = std::make_unique<FakeDesktop>();
        runs_ = 0;
        // A hook left from the previous test would refer to local variables of a function that has
        // returned.
        watch_ = nullptr;
    }
    void cleanup() {
        // The window goes first: destroying it ends a run that is still going, and until then the
        // worker may use watched_, the window may use desktop_, and files may be written below
        // scratch_.
        window_.reset();
        watched_.reset();
        desktop_.reset();
        scratch_.reset();
    }

    void controlsHaveTheirCaptionsAndPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        QTest::newRow("group box") << qs("groupBox") << qs("待转换区") << QRect(2, 8, 734, 592);
        QTest::newRow("folder label") << qs("folderLabel") << qs("需要转换的数据的文件夹路径：")
                                      << QRect(10, 22, 172, 16);
        QTest::newRow("folder box") << qs("folderBox") << QString() << QRect(174, 21, 120, 16);
        QTest::newRow("import") << qs("importButton") << qs("导入") << QRect(298, 17, 56, 24);
        QTest::newRow("drop-down") << qs("layoutBox") << qs("pdd格式1") << QRect(374, 19, 104, 20);
        QTest::newRow("example") << qs("exampleButton") << qs("示例") << QRect(477, 17, 41, 24);
        QTest::newRow("start") << qs("startButton") << qs("开始转换") << QRect(560, 16, 64, 24);
        QTest::newRow("stop") << qs("stopButton") << qs("暂停转换") << QRect(647, 16, 64, 24);
        QTest::newRow("list") << qs("fileList") << QString() << QRect(8, 53, 712, 512);
        QTest::newRow("clear hint") << qs("clearHint") << qs("双击清空") << QRect(10, 559, 68, 19);
        QTest::newRow("unused box") << qs("unusedBox") << qs("10") << QRect(638, 560, 56, 16);
    }
    void controlsHaveTheirCaptionsAndPlaces() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        makeWindow();
        auto* widget = window_->findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(test::captionOf(widget), caption);
        // geometry() is relative to the parent, so each place except the group box's own counts
        // from the corner of the group box. The stop button at (647, 16) in a box at (2, 8) lies
        // at (649, 24) in the box's parent.
        QCOMPARE(widget->geometry(), place);
        // Every control sits in the group box, which fills the window.
        if (name != qs("groupBox")) QCOMPARE(widget->parentWidget(), control<QGroupBox>("groupBox"));
    }

    void grownWindowMovesEachControlWithItsEdges_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Qt::Edges>("edges");  // the window's edges the control keeps its distance to
        // A control tied to two opposite edges stretches with the window, and one tied to a single
        // edge of a pair keeps its size and moves with that edge.
        const Qt::Edges all = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
        const Qt::Edges topLeft = Qt::LeftEdge | Qt::TopEdge;
        const Qt::Edges topRight = Qt::RightEdge | Qt::TopEdge;
        const struct {
            const char* name;
            Qt::Edges edges;
        } controls[] = {
            {"groupBox", all},
            {"fileList", all},
            {"folderLabel", topLeft},
            {"folderBox", topLeft},
            {"importButton", topLeft},
            {"layoutBox", topLeft},
            {"exampleButton", topLeft},
            {"startButton", topRight},
            {"stopButton", topRight},
            {"clearHint", Qt::LeftEdge | Qt::BottomEdge},
            {"summaryLine", Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge},
            {"unusedBox", Qt::RightEdge | Qt::BottomEdge},
            {"resultFolderLine", Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge},
        };
        for (const auto& control : controls) QTest::newRow(control.name) << qs(control.name) << control.edges;
    }
    void grownWindowMovesEachControlWithItsEdges() {
        QFETCH(QString, name);
        QFETCH(Qt::Edges, edges);
        // With 300 more across and 200 more down, startButton moves 300 right and stays at its
        // height, clearHint moves 200 down, and fileList becomes 300 wider and 200 taller.
        // Different amounts for the two directions reveal a mix-up of the axes.
        const QSize growth(300, 200);
        makeWindow();
        // A hidden widget receives its resize event only when it is shown, so the window has to be
        // visible for resize() to move the controls at once.
        window_->show();
        const QSize described = window_->size();
        auto* widget = window_->findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        // Taken in window coordinates, since most controls sit inside the group box and their own
        // geometry would not show how far they are from the window's edges.
        const QRect before = test::placeInWindow(*window_, *widget);

        window_->resize(described + growth);
        QCOMPARE(window_->size(), described + growth);
        test::verifyAnchored(before, test::placeInWindow(*window_, *widget), described, edges, growth);
        // A failed check inside the helper returns from the helper alone, so the failure has to be
        // asked for here before going on.
        if (QTest::currentTestFailed()) return;

        // Back at the size it was laid out for, the control is where it started.
        window_->resize(described);
        QCOMPARE(test::placeInWindow(*window_, *widget), before);
    }

    void windowIsNeverSmallerThanItsLayout() {
        makeWindow();
        window_->show();
        const QSize described(748, 631);
        QCOMPARE(window_->minimumSize(), described);
        // Asks for 548 x 481, which the minimum size must turn back into 748 x 631.
        window_->resize(described - QSize(200, 150));
        QCOMPARE(window_->size(), described);
        // Nothing was cut off on the way: the run's buttons are still inside the window.
        for (const char* name : {"startButton", "stopButton"}) {
            QVERIFY(QRect(QPoint(0, 0), window_->size()).contains(test::placeInWindow(*window_, *button(name))));
        }
    }

    void windowTitleDropDownAndColumns() {
        makeWindow();
        QCOMPARE(window_->windowTitle(), qs("格式转换助手"));
        QCOMPARE(window_->geometry(), QRect(50, 50, 748, 631));

        auto* layouts = control<QComboBox>("layoutBox");
        QVERIFY(!layouts->isEditable());
        QCOMPARE(layouts->currentIndex(), 0);
        // The position is the layout index: 0 to 9 are the layouts numbered 1 to 10, 10 is the
        // empty entry and 11 is "自动识别". Inserting or moving an entry changes which layout a run
        // uses.
        const QStringList entries = {qs("pdd格式1"), qs("pdd格式2"),  qs("ks格式3"),  qs("ks格式4"),
                                     qs("ks格式5"),  qs("pdd格式6"),  qs("pdd格式7"), qs("天梯转8"),
                                     qs("tb格式9"),  qs("pdd格式10"), QString(),      qs("自动识别")};
        QCOMPARE(layouts->count(), static_cast<int>(entries.size()));
        for (int i = 0; i < layouts->count(); ++i) QCOMPARE(layouts->itemText(i), entries[i]);
        QCOMPARE(automaticLayoutIndex, 11);

        auto* list = control<QTableView>("fileList");
        const QStringList titles = {qs("序号"), qs("名称"), qs("数据"), qs("状态")};
        // Together 700 pixels, which fits the list's width of 712.
        const int widths[] = {50, 150, 100, 400};
        QCOMPARE(list->model()->columnCount(), 4);
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(list->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            QCOMPARE(list->columnWidth(c), widths[c]);
        }
        QCOMPARE(list->model()->rowCount(), 0);
        QVERIFY(button("startButton")->isEnabled());
    }

    void theLineUnderTheFrameSaysWhereTheRecordsGo() {
        // Deep enough that the path does not fit the line.
        const fs::path programFolder = scratch_->path() / std::string(120, 'p') / "goods-converter";
        makeWindow(programFolder);
        auto* line = control<ui::StatusLine>("resultFolderLine");
        const QString expected = qs("转换结果保存在：") + ui::pathToQString(programFolder / pathFromUtf8("转换成功目录"));
        // The status line keeps the whole text in fullText() and the tooltip, while text() is what
        // it displays and may be shortened.
        QCOMPARE(line->fullText(), expected);
        QCOMPARE(line->toolTip(), expected);
        // In the room under the frame, where no described control sits.
        QCOMPARE(line->parentWidget(), window_.get());
        // The group box ends at 8 + 592 = 600, so the line from 606 to 625 lies below it and still
        // inside the window's height of 631.
        QCOMPARE(line->geometry(), QRect(10, 606, 726, 19));
        QVERIFY(!line->geometry().intersects(control<QGroupBox>("groupBox")->geometry()));
        QVERIFY(QRect(QPoint(0, 0), window_->size()).contains(line->geometry()));
        // Cut in the middle: both the start of the path and the folder's own name still show.
        window_->show();
        QVERIFY(line->text() != expected);
        QVERIFY2(line->text().startsWith(qs("转换结果保存在：")), qPrintable(line->text()));
        QVERIFY2(line->text().endsWith(qs("转换成功目录")), qPrintable(line->text()));
    }

    void theWindowsMenuSaysWhichVersionItIs() {
        makeWindow();
        QCOMPARE(window_->contextMenuPolicy(), Qt::ActionsContextMenu);
        const QList<QAction*> actions = window_->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions[0]->text(), qs("关于"));

        // A right-click on the list, the frame or a button opens that menu.
        window_->show();
        // A widget that does not handle a context menu event passes it on to its parent, which is
        // how these controls reach the window's menu. A control with a menu of its own would fail
        // here.
        for (const char* name : {"fileList", "groupBox", "startButton"})
            QCOMPARE(test::contextMenuEntries(*control<QWidget>(name)), QStringList{qs("关于")});
        // Opening the menu must not show the message yet; that happens when the action is
        // triggered.
        QVERIFY(desktop_->messages.empty());

        actions[0]->trigger();
        QCOMPARE(desktop_->messages.size(), std::size_t(1));
        // The version macro is a string literal joined at compile time, so the expected text
        // follows the project's version.
        QCOMPARE(desktop_->messages[0].text, gbk("格式转换助手\n版本 " GOODS_PROJECT_VERSION));
        QCOMPARE(desktop_->messages[0].caption, gbk("关于"));
    }

    void startupWritesTheExamplesAndTheResultFolder() {
        // A folder that does not exist yet, and an example file that is out of date.
        fs::create_directories(home());
        // The first window works in "deeper" and leaves this file alone. The second window, made
        // for home() at the end of the test, is the one that has to replace "old".
        writeBytes(home() / pathFromLocal(exampleFileName(1)), "old");
        makeWindow(home() / "deeper");
        const fs::path folder = home() / "deeper";
        QVERIFY(fs::is_directory(folder / pathFromLocal(converterTexts().resultFolderName)));
        // Every one of the ten examples, and nothing else but the result folder.
        std::set<fs::path> expectedNames = {pathFromLocal(converterTexts().resultFolderName)};
        for (int number = 1; number <= 10; ++number) {
            const fs::path name = pathFromLocal(exampleFileName(number));
            QCOMPARE(fileBytes(folder / name), exampleText(number));
            expectedNames.insert(name);
        }
        std::set<fs::path> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
        // Comparing whole sets catches an extra file as well as a missing one.
        QCOMPARE(names, expectedNames);
        // Destroyed explicitly, because assigning a new unique_ptr value builds the second window
        // before the first is gone, and both would be alive for a moment.
        window_.reset();
        makeWindow();
        QCOMPARE(fileBytes(home() / pathFromLocal(exampleFileName(1))), exampleText(1));
    }

    void importAppendsTheMatchingFilesNumberedOn() {
        makeWindow();
        const fs::path folder = scratch_->path() / "inputs";
        fs::create_directories(folder / "folder.txt");  // a folder, not a file: skipped
        writeBytes(folder / "a.txt", gbk(R"({"name":"保温杯"})"));
        // The name has to contain ".txt" in upper or lower case but need not end with it: this
        // file and c.TXT are taken, d.json is not. With a.txt, e.txt and f.txt that makes the five
        // of the question.
        writeBytes(folder / "b.txt.bak", "{}");
        writeBytes(folder / "c.TXT", "[1]");
        writeBytes(folder / "d.json", "{}");
        writeBytes(folder / "e.txt", "\xEF\xBB\xBF" + std::string(R"({"name":"杯子"})"));  // UTF-8 with a mark
        // An empty file still becomes a row, with empty data; the import does not judge contents.
        writeBytes(folder / "f.txt", "");

        QVERIFY(importFolder(folder));
        QCOMPARE(desktop_->questions.size(), std::size_t(1));
        QCOMPARE(desktop_->questions[0].text, gbk("总共有5条txt 是否导入"));
        QCOMPARE(desktop_->questions[0].caption, gbk("信息："));
        QVERIFY(desktop_->browseTitles.empty());

        // Compared as a set here, because the order of the rows has its own test,
        // importTakesTheFilesInNameOrder.
        const std::vector<std::string> names = column(nameColumn);
        QCOMPARE(std::set<std::string>(names.begin(), names.end()),
                 (std::set<std::string>{"a.txt", "b.txt.bak", "c.TXT", "e.txt", "f.txt"}));
        QCOMPARE(column(numberColumn), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        for (int row = 0; row < 5; ++row) {
            const std::string& name = names[static_cast<std::size_t>(row)];
            const std::string data = window_->fileList().cell(row, dataColumn);
            if (name == "a.txt") QCOMPARE(data, gbk(R"({"name":"保温杯"})"));
            // The byte order mark is gone and the UTF-8 text has been converted to GBK, so the
            // cell looks like that of a.txt, which was GBK from the start.
            if (name == "e.txt") QCOMPARE(data, gbk(R"({"name":"杯子"})"));
            if (name == "f.txt") QCOMPARE(data, std::string());
            QCOMPARE(window_->fileList().cell(row, statusColumn), std::string());
        }

        // The same folder again: appended, numbered on.
        QVERIFY(importFolder(folder));
        QCOMPARE(column(numberColumn), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        const std::vector<std::string> again = column(nameColumn);
        // Rows 5 to 9 repeat the names of rows 0 to 4 in the same order. Duplicates are not
        // filtered out.
        QCOMPARE(std::vector<std::string>(again.begin() + 5, again.end()), names);
    }

    void importWithoutAnAnswerChangesNothing_data() {
        QTest::addColumn<bool>("typed");           // a folder in the box
        QTest::addColumn<bool>("browserChooses");  // else the browser picks the folder (or is cancelled)
        QTest::addColumn<bool>("answer");          // to the count question
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("rows");
        QTest::newRow("browser cancelled") << false << false << true << true << qs("您没有选择路径") << QString() << 0;
        QTest::newRow("count declined") << true << false << false << true << QString() << qs("总共有2条txt 是否导入")
                                        << 0;
        // A folder that does not exist counts as one without matching files: the question is still
        // asked, with 0, and answering yes adds no rows.
        QTest::newRow("missing folder") << true << false << true << false << QString() << qs("总共有0条txt 是否导入")
                                        << 0;
        QTest::newRow("browser chooses") << false << true << true << true << QString() << qs("总共有2条txt 是否导入")
                                         << 2;
    }
    void importWithoutAnAnswerChangesNothing() {
        QFETCH(bool, typed);
        QFETCH(bool, browserChooses);
        QFETCH(bool, answer);
        QFETCH(bool, folderExists);
        QFETCH(QString, notice);
        QFETCH(QString, question);
        QFETCH(int, rows);
        makeWindow();
        const fs::path folder = folderExists ? writeSources("inputs", 2, "{}") : scratch_->path() / "missing";
        desktop_->answer = answer;
        // Leaving the desktop's folder unset is how the fake stands for a cancelled browser.
        if (browserChooses) desktop_->folder = folder;
        if (typed) control<QLineEdit>("folderBox")->setText(ui::pathToQString(folder));

        QSignalSpy imported(window_.get(), &ConverterWindow::importFinished);
        button("importButton")->click();
        // After a cancelled browser no import starts and importFinished does not come, so waiting
        // would use up the whole patience. In the other rows the signal comes even if the count
        // was declined or nothing was found.
        if (notice.isEmpty()) QVERIFY(imported.wait(patience));

        // The browser opens only if the box is empty; a typed path, even of a missing folder, is
        // used directly.
        if (!typed) QCOMPARE(desktop_->browseTitles, std::vector<std::string>{gbk("选中你需要转换的数据的文件夹")});
        QCOMPARE(desktop_->notices.size(), notice.isEmpty() ? std::size_t(0) : std::size_t(1));
        if (!notice.isEmpty()) QCOMPARE(desktop_->notices[0], ui::qStringToLocal(notice));
        QCOMPARE(desktop_->questions.size(), question.isEmpty() ? std::size_t(0) : std::size_t(1));
        if (!question.isEmpty()) QCOMPARE(desktop_->questions[0].text, ui::qStringToLocal(question));
        QCOMPARE(window_->fileList().rowCount(), rows);
        // The chosen folder is not written back into the box.
        if (!typed) QVERIFY(control<QLineEdit>("folderBox")->text().isEmpty());
    }

    void droppedFoldersAndFilesAreImported() {
        makeWindow();
        const fs::path folder = writeSources("dropped", 3, "{}");
        const fs::path loose = scratch_->path() / "loose";
        fs::create_directories(loose);
        writeBytes(loose / "single.txt", "{}");
        writeBytes(loose / "picture.png", "png");

        // Both events keep just a pointer to this object, so it has to live until the drop has
        // been handled.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(ui::pathToQString(folder)),
                      QUrl::fromLocalFile(ui::pathToQString(loose / "single.txt")),
                      QUrl::fromLocalFile(ui::pathToQString(loose / "picture.png"))});
        // Item views receive drag and drop on their viewport, so the events are sent there and not
        // to the table view.
        QWidget* viewport = control<QTableView>("fileList")->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        // In a real drag Qt delivers a drop only after an accepted enter. sendEvent would deliver
        // it anyway, so acceptance needs its own check.
        QVERIFY(enter.isAccepted());
        QSignalSpy imported(window_.get(), &ConverterWindow::importFinished);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(imported.wait(patience));

        QCOMPARE(desktop_->questions.size(), std::size_t(1));
        // Three files from the folder and single.txt make four. The picture is passed over
        // although it was dropped directly.
        QCOMPARE(desktop_->questions[0].text, gbk("总共有4条txt 是否导入"));
        const std::vector<std::string> names = column(nameColumn);
        QCOMPARE(std::set<std::string>(names.begin(), names.end()),
                 (std::set<std::string>{"row-000.txt", "row-001.txt", "row-002.txt", "single.txt"}));
    }

    void aLargeFileKeepsItsWholeTextAndShowsAPreview() {
        makeWindow();
        const fs::path folder = scratch_->path() / "large";
        fs::create_directories(folder);
        // Grown in the loop below to at least 7 << 19 = 3,670,016 bytes, 3.5 MiB.
        std::string utf8 = "{\"goods_name\":\"";
        while (utf8.size() < (7u << 19)) utf8 += "保温杯 large cup ";
        utf8 += "\"}";
        writeBytes(folder / "big.txt", utf8);
        QVERIFY(importFolder(folder));
        QCOMPARE(window_->fileList().rowCount(), 1);
        QCOMPARE(window_->fileList().cell(0, dataColumn), utf8ToLocal(utf8));
        const QString shown = window_->fileList().index(0, dataColumn).data().toString();
        // The display holds one character more than the preview limit, however long the text is,
        // while cell() above returned all of it.
        QCOMPARE(shown.size(), FileListModel::previewCharacters + 1);
        QVERIFY(shown.startsWith(qs("{\"goods_name\":\"保温杯 large")));
    }

    void runShowsTheNoticesConvertsAndOpensTheFolder() {
        makeWindow();
        const fs::path folder = writeSources("inputs", 3, exampleText(1));
        writeBytes(folder / "bad.txt", "{not json");
        writeBytes(folder / "empty.txt", "");
        QVERIFY(importFolder(folder));
        // While the first notice shows, the run has not started; a second click starts nothing more.
        desktop_->onNotice = [&](const std::string&) {
            QCOMPARE(runs_.load(), 0);
            // This click lands inside the handling of the first one, while its notice is still
            // open. The window has to count itself as busy from the click on and not from the
            // start of the worker.
            button("startButton")->click();
        };
        QVERIFY(runToEnd());
        QCOMPARE(runs_.load(), 1);
        // Two notices in this order also show that the nested click did not bring up a second
        // pair.
        QCOMPARE(desktop_->notices,
                 (std::vector<std::string>{gbk("转换完成将自动保存在软件同个文件夹[转换成功目录]里面"),
                                           gbk("转换完成会自动弹出保存的文件夹")}));

        const std::vector<std::string> names = column(nameColumn);
        const std::vector<std::string> statuses = column(statusColumn);
        fs::path outputFolder;
        for (std::size_t row = 0; row < names.size(); ++row) {
            // Rows are recognised by name and not by position, since the two failing files are
            // sorted in among the good ones.
            if (names[row] == "bad.txt" || names[row] == "empty.txt") {
                QCOMPARE(statuses[row], converterTexts().jsonFailed);
                continue;
            }
            const fs::path saved = savedPath(statuses[row]);
            QCOMPARE(saved.filename(), pathFromLocal(names[row]));
            QVERIFY(fileBytes(saved).find(gbk("\"goodsName\"")) != std::string::npos);
            outputFolder = saved.parent_path();
        }
        // The run saves into a folder of its own, one level below the result folder, and that
        // inner folder is the one opened at the end.
        QCOMPARE(outputFolder.parent_path(), resultFolder());
        QCOMPARE(filesUnder(resultFolder()).size(), std::size_t(3));
        QCOMPARE(desktop_->opened, std::vector<fs::path>{outputFolder});
        QVERIFY(button("startButton")->isEnabled());
        QVERIFY(!window_->isRunning());
        // Failed rows are grouped by their status text. Both "{not json" and the empty file end as
        // json分析失败, so they form one group of 2.
        QCOMPARE(control<QLabel>("summaryLine")->text(), qs("转换成功 3 条，失败 2 条：json分析失败 2 条"));
    }

    void stopTakesEffectAtOnce_data() {
        QTest::addColumn<int>("when");
        QTest::newRow("between rows") << 0;
        QTest::newRow("while a row converts") << 1;
        // The run has looked at its stop and is about to start the row: the window refuses it.
        QTest::newRow("as a row starts") << 2;
    }
    void stopTakesEffectAtOnce() {
        QFETCH(int, when);
        // Only in this case has row stopRow begun without finishing, which decides its expected
        // status and the number of files further down.
        const bool insideARow = when == 1;
        makeWindow();
        // With no run, stop only enables start.
        button("stopButton")->click();
        QVERIFY(button("startButton")->isEnabled());
        QCOMPARE(runs_.load(), 0);

        QVERIFY(importFolder(writeSources("inputs", 20, exampleText(1))));
        constexpr int stopRow = 4;
        // Set on the window thread by the hook's second call and read after the run, so it records
        // whether start was enabled while the worker had not yet left the run.
        std::atomic<bool> startEnabledAtStop{false};
        QPushButton* stop = button("stopButton");
        QPushButton* start = button("startButton");
        watch_ = [&](WatchedView& view) {
            const auto stopNow = [&] {
                clickFromWorker(stop);
                // A second blocking call after the click reads the button on the thread that owns
                // it, once the click has been handled in full.
                QMetaObject::invokeMethod(
                    start, [&] { startEnabledAtStop = start->isEnabled(); }, Qt::BlockingQueuedConnection);
            };
            if (when == 0) {
                // Copies stopNow, which is a local of the watch_ function and is gone when the
                // hook fires. What stopNow refers to belongs to the test function, which is still
                // waiting for the run.
                view.afterRow = [=](int row) {
                    if (row == stopRow) stopNow();
                };
            } else if (when == 1) {
                view.afterWrite = [=](int row, const std::string& status) {
                    if (row == stopRow && status == converterTexts().converting) stopNow();
                };
            } else {
                view.beforeShow = [=](int row) {
                    // By now row 4 is finished and the run has chosen row 5. The stop has to win
                    // here, or row 5 would be given a status and a file.
                    if (row == stopRow + 1) stopNow();
                };
            }
        };
        QVERIFY(runToEnd());
        QVERIFY(startEnabledAtStop.load());
        QVERIFY(start->isEnabled());

        const std::vector<std::string> statuses = column(statusColumn);
        for (int row = 0; row < 20; ++row) {
            const std::string& status = statuses[static_cast<std::size_t>(row)];
            // Stopping between rows or as row 5 starts leaves rows 0 to 4 saved. Stopping inside
            // row 4 leaves rows 0 to 3 saved and row 4 at the "converting" status. Later rows stay
            // empty in all three cases.
            if (row < stopRow || (row == stopRow && !insideARow)) {
                QVERIFY2(isSavedStatus(status), qPrintable(QString::number(row)));
            } else if (row == stopRow) {
                QCOMPARE(status, converterTexts().converting);
            } else {
                QCOMPARE(status, std::string());
            }
        }
        // Four files if the stop fell inside row 4, otherwise five: a row interrupted while
        // converting leaves no record.
        QCOMPARE(filesUnder(resultFolder()).size(), std::size_t(insideARow ? stopRow : stopRow + 1));
        // A stopped run does not open its folder, unlike a run that reaches its end.
        QVERIFY(desktop_->opened.empty());
        QVERIFY(control<QLabel>("summaryLine")->text().startsWith(qs("已暂停")));

        // A new start begins again at the first row.
        watch_ = nullptr;
        // This run has no hooks and so is not stopped again. It has to replace the "converting"
        // status left in row 4 as well as fill the empty rows.
        QVERIFY(runToEnd());
        for (const std::string& status : column(statusColumn)) QVERIFY(isSavedStatus(status));
        QCOMPARE(desktop_->opened.size(), std::size_t(1));
    }

    void clearingDuringARunIsSafe() {
        makeWindow();
        QVERIFY(importFolder(writeSources("inputs", 30, exampleText(1))));
        QTableView* list = control<QTableView>("fileList");
        watch_ = [&](WatchedView& view) {
            // The list pointer is captured by value, because the hook outlives the call that sets
            // it. The double-click is sent to the window thread, and the worker waits until the
            // list is empty.
            view.afterRow = [list](int row) {
                if (row != 5) return;
                QMetaObject::invokeMethod(
                    list, [list] { QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 20)); },
                    Qt::BlockingQueuedConnection);
            };
        };
        QVERIFY(runToEnd());
        QCOMPARE(window_->fileList().rowCount(), 0);
        QVERIFY(button("startButton")->isEnabled());
        // Running out of rows ends the run in the ordinary way and not as a stop, so the folder is
        // opened.
        QCOMPARE(desktop_->opened.size(), std::size_t(1));
        // Rows 0 to 5 were finished when the list was cleared. Row 6 no longer exists, so no
        // seventh record is written.
        QCOMPARE(filesUnder(resultFolder()).size(), std::size_t(6));
        // Only rows that were in the list are summed up.
        QCOMPARE(control<QLabel>("summaryLine")->text(), qs("转换成功 6 条，失败 0 条"));

        // Double-click clears outside runs as well, and the next import numbers from 1.
        QVERIFY(importFolder(writeSources("more", 2, "{}")));
        QCOMPARE(column(numberColumn), (std::vector<std::string>{"1", "2"}));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(window_->fileList().rowCount(), 0);
    }

    void aFileLargerThanTheConverterTakesIsNeverReadAndEndsEveryRunSo() {
        makeWindow();
        const fs::path folder = writeSources("inputs", 1, exampleText(1));
        // A hole of a gigabyte and a byte: it holds no blocks, and reading it whole would cost its size.
        writeBytes(folder / "large.txt", exampleText(1));
        // One byte above the limit is the smallest size that is refused. Extending the file with
        // resize_file writes no data.
        fs::resize_file(folder / "large.txt", kLargestSourceBytes + 1);
        QVERIFY(importFolder(folder));
        QCOMPARE(column(nameColumn), (std::vector<std::string>{"large.txt", "row-000.txt"}));
        // The row says so at once, and holds nothing of the file.
        QCOMPARE(column(statusColumn), (std::vector<std::string>{converterTexts().outOfMemory, ""}));
        QCOMPARE(window_->fileList().cell(0, dataColumn), std::string());
        // Two runs show that the row's failure is lasting: the second run must report it again and
        // not treat the row as an empty text.
        for (int run = 0; run < 2; ++run) {
            QVERIFY(runToEnd());
            const std::vector<std::string> statuses = column(statusColumn);
            QCOMPARE(statuses[0], converterTexts().outOfMemory);
            QVERIFY2(isSavedStatus(statuses[1]), statuses[1].c_str());
            QCOMPARE(control<QLabel>("summaryLine")->text(), qs("转换成功 1 条，失败 1 条：内存不足|文件过大 1 条"));
        }
        // The refused file leaves no record in either run's folder.
        for (const fs::path& record : filesUnder(resultFolder())) QCOMPARE(record.filename(), fs::path("row-000.txt"));
    }

    void automaticLayoutConvertsEveryExample() {
        makeWindow();
        // One file of every layout; under "自动识别" each row's layout is detected.
        const fs::path folder = scratch_->path() / "examples";
        fs::create_directories(folder);
        QVERIFY(writeExamples(pathToLocal(folder)));
        QVERIFY(importFolder(folder));
        QCOMPARE(window_->fileList().rowCount(), 10);
        control<QComboBox>("layoutBox")->setCurrentIndex(automaticLayoutIndex);
        QCOMPARE(control<QComboBox>("layoutBox")->currentText(), qs("自动识别"));
        // pdd格式6, 7 and 10 draw random stock: each row is converted under the seed the conversion
        // by hand below uses. The status write comes on the run's thread just before the conversion.
        constexpr std::uint32_t seed = 11;
        // Seeding at each row's "converting" write makes a row's random numbers independent of the
        // rows before it. Seeding once for the whole run would tie the result to the order of the
        // rows.
        watch_ = [](WatchedView& view) {
            view.afterWrite = [](int, const std::string& status) {
                if (status == converterTexts().converting) seedRandom(seed);
            };
        };
        QVERIFY(runToEnd());
        QCOMPARE(watched_->layoutSeen.load(), automaticLayoutIndex);
        // Each row ends as it would under its own layout chosen by hand, with the same bytes.
        const std::vector<std::string> names = column(nameColumn);
        const std::vector<std::string> statuses = column(statusColumn);
        std::set<fs::path> savedNames;
        for (std::size_t row = 0; row < statuses.size(); ++row) {
            // The example number is looked up by name because rows are in name order: 格式10示例.txt
            // sorts before 格式1示例.txt, so row 0 is example 10.
            int number = 0;
            for (int n = 1; n <= 10; ++n) {
                if (exampleFileName(n) == names[row]) number = n;
            }
            const Layout* own = nullptr;
            // The layout is found by its example number and converted by its index; the two are
            // different counts and must not be swapped.
            for (const Layout& layout : layouts()) {
                if (layout.exampleNumber == number) own = &layout;
            }
            QVERIFY(own != nullptr);
            ReaderWorkspace workspace;
            // Seeded directly before the conversion by hand, so that it draws the same numbers as
            // the run did for this row and the saved bytes can be compared.
            seedRandom(seed);
            const RowConversion byHand = convertRow(exampleText(number), own->index, workspace);
            QVERIFY2(byHand.outcome != RowConversion::Outcome::NoReader, names[row].c_str());
            if (byHand.outcome == RowConversion::Outcome::Record) {
                QVERIFY2(isSavedStatus(statuses[row]), names[row].c_str());
                const fs::path saved = savedPath(statuses[row]);
                QCOMPARE(fileBytes(saved), workspace.output);
                savedNames.insert(saved.filename());
            } else {
                QCOMPARE(statuses[row], byHand.status);
            }
        }
        // Example 5 is the one that does not convert: nine records, one per other example.
        std::set<fs::path> expectedNames;
        for (int number = 1; number <= 10; ++number) {
            if (number != 5) expectedNames.insert(pathFromLocal(exampleFileName(number)));
        }
        QCOMPARE(savedNames, expectedNames);
        QCOMPARE(filesUnder(resultFolder()).size(), expectedNames.size());
    }

    void exampleOpensTheChosenLayoutsFile_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("file");  // opened in the program folder; "." the folder itself
        QTest::newRow("first") << 0 << qs("格式1示例.txt");
        // Index and example number are one apart: index 8 opens the file of example 9.
        QTest::newRow("tb格式9") << 8 << qs("格式9示例.txt");
        QTest::newRow("last") << 9 << qs("格式10示例.txt");
        // The empty entry belongs to no layout, so the click neither opens a file nor shows a
        // notice.
        QTest::newRow("empty entry") << emptyLayoutIndex << QString();
        QTest::newRow("自动识别") << automaticLayoutIndex << qs(".");
    }
    void exampleOpensTheChosenLayoutsFile() {
        QFETCH(int, index);
        QFETCH(QString, file);
        // A folder with a blank in its name: the path goes to the desktop as one path.
        const fs::path folder = scratch_->path() / "my program";
        makeWindow(folder);
        // Changed and removed since the start: "自动识别" writes all ten anew, one layout none.
        writeBytes(folder / pathFromLocal(exampleFileName(3)), "changed");
        fs::remove(folder / pathFromLocal(exampleFileName(7)));
        control<QComboBox>("layoutBox")->setCurrentIndex(index);
        button("exampleButton")->click();
        QVERIFY(desktop_->notices.empty());
        const bool all = file == qs(".");
        if (file.isEmpty()) {
            QVERIFY(desktop_->opened.empty());
        } else if (all) {
            QCOMPARE(desktop_->opened, std::vector<fs::path>{folder});
        } else {
            QCOMPARE(desktop_->opened, std::vector<fs::path>{folder / ui::pathFromQString(file)});
        }
        // With a single layout chosen, the click opens that layout's file and writes nothing, so
        // example 3 stays changed and example 7 stays missing. Under "自动识别" both are restored
        // before the folder opens.
        QCOMPARE(fileBytes(folder / pathFromLocal(exampleFileName(3))), all ? exampleText(3) : std::string("changed"));
        QCOMPARE(fs::exists(folder / pathFromLocal(exampleFileName(7))), all);
        if (all) {
            for (int number = 1; number <= 10; ++number)
                QCOMPARE(fileBytes(folder / pathFromLocal(exampleFileName(number))), exampleText(number));
        }
    }

    void allExamplesSayWhereWhenTheFolderCannotOpen_data() {
        QTest::addColumn<bool>("writable");   // the program folder takes the files
        QTest::addColumn<bool>("opens");      // the desktop opens the folder
        QTest::addColumn<QString>("notice");  // before the folder, which follows in "[...]"
        QTest::newRow("opened") << true << true << QString();
        QTest::newRow("no file browser") << true << false << qs("十个示例文件已保存在[");
        // The desktop would open the folder in this row, so if nothing is opened the cause is the
        // failed write and not the desktop.
        QTest::newRow("not writable") << false << true << qs("示例文件写入失败，请检查文件夹[");
    }
    void allExamplesSayWhereWhenTheFolderCannotOpen() {
        QFETCH(bool, writable);
        QFETCH(bool, opens);
        QFETCH(QString, notice);
        writeBytes(scratch_->path() / "a-file", "x");
        // A path below a regular file cannot be created whatever rights the test runs with,
        // whereas permission bits would not hold back an administrator.
        const fs::path folder = writable ? home() : scratch_->path() / "a-file" / "program";
        makeWindow(folder);
        desktop_->opens = opens;
        control<QComboBox>("layoutBox")->setCurrentIndex(automaticLayoutIndex);
        button("exampleButton")->click();
        if (notice.isEmpty()) {
            QVERIFY(desktop_->notices.empty());
        } else {
            QCOMPARE(desktop_->notices,
                     std::vector<std::string>{ui::qStringToLocal(notice) + pathToLocal(folder) + "]"});
        }
        // A folder that cannot take the files is not offered to the file browser.
        QCOMPARE(desktop_->opened, writable ? std::vector<fs::path>{folder} : std::vector<fs::path>{});
        if (writable) QCOMPARE(fileBytes(folder / pathFromLocal(exampleFileName(10))), exampleText(10));
    }

    void enterInTheFolderBoxImports_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    }
    void enterInTheFolderBoxImports() {
        QFETCH(int, key);
        makeWindow();
        const fs::path folder = writeSources("inputs", 3, "{}");
        auto* box = control<QLineEdit>("folderBox");
        box->setText(ui::pathToQString(folder));
        QSignalSpy imported(window_.get(), &ConverterWindow::importFinished);
        QTest::keyClick(box, static_cast<Qt::Key>(key));
        QVERIFY(imported.wait(patience));
        QCOMPARE(desktop_->questions.size(), std::size_t(1));
        QCOMPARE(desktop_->questions[0].text, gbk("总共有3条txt 是否导入"));
        // The list is filled just as by the import button; the key replaces the click and skips
        // neither the question nor the numbering.
        QCOMPARE(column(nameColumn), (std::vector<std::string>{"row-000.txt", "row-001.txt", "row-002.txt"}));
        // Other keys only type.
        QTest::keyClick(box, Qt::Key_A);
        // Still one question after typing a letter, so that key started no second import.
        QCOMPARE(desktop_->questions.size(), std::size_t(1));
    }

    void importTakesTheFilesInNameOrder() {
        makeWindow();
        const fs::path folder = scratch_->path() / "unordered";
        fs::create_directories(folder);
        // Made out of name order, so that neither creation order nor its reverse is the name order.
        const std::vector<std::string> made = {"m.txt", "B.txt", "z.txt", "a.txt", "10.txt", "k.txt.bak", "2.txt"};
        // Each file contains its own name, so the data column must equal the name column; a text
        // stored in the wrong row would show.
        for (const std::string& name : made) writeBytes(folder / name, name);
        QVERIFY(importFolder(folder));
        std::vector<std::string> sorted = made;
        // Plain byte order: 10.txt, 2.txt, B.txt, a.txt, k.txt.bak, m.txt, z.txt. Digits come
        // before capitals and capitals before small letters, and 10 comes before 2 because names
        // are compared as text and not as numbers.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(column(nameColumn), sorted);
        QCOMPARE(column(dataColumn), sorted);  // each row holds its own file's text
        QCOMPARE(column(numberColumn), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    }

    void theSummaryGoesWithTheListItDescribed_data() {
        QTest::addColumn<bool>("byImport");  // else by clearing the list
        QTest::newRow("list cleared") << false;
        QTest::newRow("new import") << true;
    }
    void theSummaryGoesWithTheListItDescribed() {
        QFETCH(bool, byImport);
        makeWindow();
        QVERIFY(importFolder(writeSources("inputs", 2, exampleText(1))));
        QVERIFY(runToEnd());
        auto* summary = control<QLabel>("summaryLine");
        QCOMPARE(summary->text(), qs("转换成功 2 条，失败 0 条"));
        QVERIFY(!summary->toolTip().isEmpty());
        if (byImport) {
            QVERIFY(importFolder(writeSources("more", 1, "{}")));
            // The two converted rows stay and one is added. The summary still has to go, because
            // it no longer covers the whole list.
            QCOMPARE(window_->fileList().rowCount(), 3);
        } else {
            QTest::mouseDClick(control<QTableView>("fileList")->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            QCOMPARE(window_->fileList().rowCount(), 0);
        }
        QCOMPARE(summary->text(), QString());
        QCOMPARE(summary->toolTip(), QString());
    }

    void theFolderBoxMenuIsChinese() {
        // Qt's own texts: the edit menu a user opens on the folder box to paste a path.
        makeWindow();
        // createStandardContextMenu hands the menu over to the caller, so it is owned here and
        // deleted at the end of the test.
        std::unique_ptr<QMenu> menu(control<QLineEdit>("folderBox")->createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) texts << action->text();
        QVERIFY2(texts.join(QLatin1Char('|')).contains(qs("粘贴")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(!texts.join(QLatin1Char('|')).contains(QStringLiteral("Paste")),
                 qPrintable(texts.join(QLatin1Char('|'))));
    }

    void aFolderThatCannotBeMadeIsReported() {
        // The program folder lies below a file: neither the examples nor the run's folder can be made.
        writeBytes(scratch_->path() / "a-file", "x");
        makeWindow(scratch_->path() / "a-file" / "program");
        QVERIFY(importFolder(writeSources("inputs", 2, exampleText(1))));
        QVERIFY(runToEnd());
        // The notices at the start of the run may come before this one, so the last one is
        // checked.
        QCOMPARE(desktop_->notices.back(), gbk("创建保存目录失败 可尝试右键管理员重新打开"));
        // The run gives up before its first row, so no row is marked as failed and both can be
        // converted later.
        QCOMPARE(column(statusColumn), (std::vector<std::string>{"", ""}));
        QVERIFY(button("startButton")->isEnabled());
        QVERIFY(desktop_->opened.empty());
        QCOMPARE(control<QLabel>("summaryLine")->text(), qs("创建保存目录失败 可尝试右键管理员重新打开"));
    }

    void closingDuringARunNeverDeadlocks_data() {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("destroyed while the worker waits for the window") << false;
        QTest::newRow("closed, then destroyed") << true;
    }
    void closingDuringARunNeverDeadlocks() {
        QFETCH(bool, closeFirst);
        makeWindow();
        // With 200 rows the run is certain to have work left when the window is closed after the
        // fourth.
        QVERIFY(importFolder(writeSources("inputs", 200, exampleText(1))));
        // The worker is held after its fourth row until this thread stops handling events; then
        // its next operation on the list waits for this thread, which closes the window.
        test::EventGate afterRowThree;
        // Guards released and calling, which the worker sets and the test thread reads.
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        bool calling = false;
        // On an early failure the window and its worker go before what the worker's hooks refer to.
        const auto windowGoesFirst = qScopeGuard([&] {
            // The gate opens first: destroying the window waits for the worker, and a worker still
            // held at the gate would never end.
            afterRowThree.release();
            window_.reset();
        });
        watch_ = [&](WatchedView& view) {
            view.afterRow = [&](int row) {
                if (row != 3) return;
                afterRowThree.wait();
                const std::lock_guard lock(mutex);
                // From here on the next call to the view counts as the one that meets a window
                // thread no longer handling events.
                released = true;
            };
            view.beforeEachCall = [&] {
                {
                    const std::lock_guard lock(mutex);
                    // Lets calls pass unmarked until row 3 is done, and marks just the first one
                    // after that. The lock ends with the inner block, so the waiting thread can
                    // take the mutex as soon as it is notified.
                    if (!released || calling) return;
                    calling = true;
                }
                changed.notify_all();
            };
        };
        window_->show();
        button("startButton")->click();
        // This wait keeps handling events, which rows 0 to 3 need: their calls to the list are
        // carried out on this thread.
        QTRY_VERIFY_WITH_TIMEOUT(afterRowThree.isWaiting(), patience);
        afterRowThree.release();
        bool workerCalls = false;
        {
            std::unique_lock lock(mutex);
            // Waits without handling events, unlike the wait above, so the worker's call stays
            // unanswered. The predicate covers a notification that came before the wait began.
            workerCalls = changed.wait_for(lock, std::chrono::milliseconds(patience), [&] { return calling; });
        }
        if (closeFirst) window_->close();
        // The worker is now in, or about to enter, a call that needs this thread. Destroying the
        // window has to release that call before it waits for the worker, or each would wait for
        // the other.
        window_.reset();
        // Checked after the window is gone, so both ways of closing are carried out whatever the
        // wait returned.
        QVERIFY(workerCalls);
        // Rows 0 to 3 were saved; row 4 never got past its first call to the window.
        QCOMPARE(filesUnder(resultFolder()).size(), std::size_t{4});
    }

    void closingInsideANoticeOfTheRunNeverDeadlocks() {
        // The run's notice shows while its worker waits; the window is closed from inside it.
        writeBytes(scratch_->path() / "a-file", "x");
        makeWindow(scratch_->path() / "a-file" / "program");
        QVERIFY(importFolder(writeSources("inputs", 5, exampleText(1))));
        desktop_->onNotice = [&](const std::string& text) {
            // Every notice passes through this hook, so the text is compared to close the window
            // in the failure notice alone, while the worker waits for the notice to return.
            if (text == converterTexts().folderFailedNotice) window_->close();
        };
        QSignalSpy finished(window_.get(), &ConverterWindow::runFinished);
        button("startButton")->click();
        // runFinished must still arrive although the window was closed inside the notice; closing
        // hides the window, and the object lives until the reset below.
        QVERIFY(finished.wait(patience));
        QCOMPARE(desktop_->notices.back(), converterTexts().folderFailedNotice);
        window_.reset();
    }
};

}  // namespace goods::converter

// Creates the QApplication and runs the private slots as tests. The class with Q_OBJECT is defined
// in a .cpp file, so its moc output has to be included after it or the slots would have no
// meta-object.
QTEST_MAIN(goods::converter::ConverterWindowTest)
#include "converter_window_test.moc"
