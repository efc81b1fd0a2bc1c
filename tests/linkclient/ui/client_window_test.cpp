// The link client's windows on the offscreen platform against the local service simulator: the
// main window's controls and menu, paste, start and stop, the close question, the records and
// export windows, and closing while jobs hang on a server that never answers.

#include "linkclient/ui/client_window.h"

#include "common/encoding.h"
#include "common/file_system.h"
#include "common/ui/qt_text.h"
#include "common/ui/status_line.h"
#include "common/ui/translations.h"
#include "linkclient/core/link_list.h"
#include "linkclient/core/link_paste.h"
#include "linkclient/core/parse_run.h"
#include "linkclient/ui/export_window.h"
#include "linkclient/ui/link_list_model.h"
#include "linkclient/ui/records_model.h"
#include "linkclient/ui/records_window.h"
#include "linkclient/ui/settings_dialog.h"
#include "linkclient/ui/sign_in_dialog.h"
#include "tests/support/anchored_growth.h"
#include "tests/support/context_menu.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/file_bytes.h"
#include "tests/support/simulated_service.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/widget_caption.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace goods::linkclient {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using goods::test::FakeDesktop;
using goods::test::SimulatedService;
using goods::test::TemporaryFolder;
using goods::ui::StatusLine;

namespace {

constexpr int patience = 60000;  // ms; only a hang ever waits this long

// Expected texts come in two encodings. qs gives the QString that widgets hold, and gbk gives the
// local-encoded std::string found in the fake desktop and in the list model's cells. For Chinese
// text the two are not interchangeable.
QString qs(const char* utf8) { return QString::fromUtf8(utf8); }
std::string gbk(const char* utf8) { return utf8ToLocal(utf8); }

// Puts the id right after "?id=", whatever it is. An empty id therefore gives a line that ends in
// "?id=", and an id such as "7&from=share" gives a link with more parameters behind the number.
std::string link(const std::string& id) {
    return "https://app.kwaixiaodian.com/page/kwaishop-goods-detail-h5-vue/detail?id=" + id;
}

// Reads the cells from the model rather than from the view, in row order and in the local
// encoding, so Chinese cells are compared with gbk(...) texts.
std::vector<std::string> column(const LinkListModel& model, int column) {
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < model.size(); ++row) cells.push_back(model.cell(row, column));
    return cells;
}

// Runs check inside the next modal window's own event loop, then closes it.
void whenShown(ClientWindow& window, void (ClientWindow::*shown)(QWidget*), std::function<void(QWidget&)> check) {
    // The slot has to cut its own connection, but the handle exists only once connect() has
    // returned. The shared holder is captured empty and filled by the assignment, before the
    // signal can come.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&window, shown, &window, [connection, check](QWidget* dialog) {
        // Cut before anything else, so a check serves one opening. Tests that open the same window
        // twice register a second check, and the first must not run again with it.
        QObject::disconnect(*connection);
        // The zero timer puts the check off until the dialog's own event loop turns, so the check
        // can click, wait for signals and see a running modal window. With the dialog as context
        // the timer dies with it, and check is captured by value because the connection that held
        // it is already cut.
        QTimer::singleShot(0, dialog, [dialog, check] {
            check(*dialog);
            // Ends the modal loop, so the call that opened the window returns to the test. A
            // failing QVERIFY or QCOMPARE in check returns from check alone, so this line is still
            // reached.
            dialog->close();
        });
    });
}

}  // namespace

// Every test function, and every data row of one, gets a new simulator, fake desktop and window
// from init() and open(). Tests act through the window's methods or its named controls, let the
// event loop run with QSignalSpy::wait or qWaitFor while workers are busy, and then compare three
// places: the widgets, what desktop_ recorded and what the simulator received.
class ClientWindowTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can replace them and cleanup() can choose the order in which
    // they go. The window keeps a plain pointer to desktop_, so desktop_ must outlive window_.
    std::unique_ptr<SimulatedService> service_;
    std::unique_ptr<FakeDesktop> desktop_;
    std::unique_ptr<ClientWindow> window_;

    // Signed in with the simulator's right account. A 1 ms pause between rows keeps runs short,
    // and the same pause feeds the remaining time that the status line shows.
    ClientWindow& open(std::chrono::milliseconds rowPause = 1ms, std::chrono::milliseconds exportPause = 0ms) {
        return openSignedInAs(service_->client(), rowPause, exportPause);
    }
    // The window as it opens after a sign-in with this client (its account and password).
    ClientWindow& openSignedInAs(ServiceClient client, std::chrono::milliseconds rowPause = 1ms,
                                 std::chrono::milliseconds exportPause = 0ms) {
        // Host and port are given twice, in the client and in these settings, and both must name
        // this test's simulator, whose port differs from run to run.
        ClientSettings settings;
        settings.host = "127.0.0.1";
        settings.port = service_->simulator.port();
        // Assigning to window_ destroys an earlier window, so a reference from a previous call
        // would dangle: open one window per test. The environment answers nullopt for every name,
        // which keeps variables set on the machine out of the result.
        window_ = std::make_unique<ClientWindow>(ClientWindowSettings{
            .client = std::move(client),
            .settings = settings,
            .environment = [](const char*) -> std::optional<std::string> { return std::nullopt; },
            .desktop = desktop_.get(),
            .rowPause = rowPause,
            .exportPause = exportPause,
        });
        // Several checks need a window that is really shown: isVisible(), waiting for the active
        // window, and sizes after a resize.
        window_->show();
        return *window_;
    }

    // Finds a control by type and object name at any depth, so controls inside a group box are
    // found from the window. Names are unique within one window only: the main window and the
    // export window both have an "exportButton", so pass the dialog itself to get the dialog's
    // button.
    template <class T>
    T* control(QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        // QVERIFY expands to a plain return, which a function with a result cannot use. A wrong
        // name therefore ends the whole test program instead of failing a single test.
        if (found == nullptr) qFatal("no control %s", name);
        return found;
    }

    void pasteAndWait(ClientWindow& window, const std::string& clipboard) {
        desktop_->clipboard = clipboard;
        // The spy must exist before paste(), or an early signal would be missed. wait() counts
        // only signals that arrive while it runs, so this relies on pasteFinished coming from the
        // event loop and not from inside paste(). If the check fails, only this helper returns,
        // and the calling test goes on, marked as failed.
        QSignalSpy finished(&window, &ClientWindow::pasteFinished);
        window.paste();
        QVERIFY(finished.wait(patience));
    }

    // "main", or the main window's "records" or "export" window, shown; the dialog is held by `dialog`.
    QWidget& openShown(const QString& window, std::unique_ptr<QWidget>& dialog) {
        // The dialog has two owners, the main window as its Qt parent and the caller's unique_ptr.
        // That works because the caller's pointer is a local of the test: it goes before cleanup()
        // resets window_, and a destroyed child takes itself off its parent's list. Keeping the
        // dialog longer than window_ would delete it twice.
        ClientWindow& mainWindow = open();
        if (window == qs("records")) {
            dialog = std::make_unique<RecordsWindow>(service_->client(), *desktop_, &mainWindow);
        } else if (window == qs("export")) {
            dialog = std::make_unique<ExportWindow>(mainWindow, &mainWindow);
        }
        if (!dialog) return mainWindow;
        // show() returns at once, unlike the modal opening that whenShown is made for, so the test
        // body can work on the window directly.
        dialog->show();
        return *dialog;
    }

    // Rows count from 0, while the serial column counts from 1: row 1 is the line numbered "2".
    void selectRow(ClientWindow& window, int row) {
        auto* list = control<QTableView>(window, "linkList");
        list->selectRow(row);
    }

private slots:
    // Qt Test calls this once, before the first init(), and a failure here keeps the test
    // functions from running at all. The message then lists the folders named by
    // qtTranslationFolders().
    void initTestCase() {
        // scripts/install-deps installs Qt's Chinese texts; without them this must not pass.
        QVERIFY2(ui::loadQtTranslations(), qPrintable(ui::qtTranslationFolders().join(QStringLiteral(", "))));
    }

    // Qt Test calls this before each test function and each data row. The 50 points are the number
    // that the points query test expects in its notice. The window is left to the tests, since
    // some need another account, behaviour or reply set up first.
    void init() {
        service_ = std::make_unique<SimulatedService>(50);
        desktop_ = std::make_unique<FakeDesktop>();
    }

    // Runs after failed tests too. The window goes first, because its jobs may still be waiting on
    // the service and because it points to the desktop. Tests that have already reset window_ are
    // fine, as resetting an empty pointer does nothing.
    void cleanup() {
        window_.reset();
        service_.reset();
        desktop_.reset();
    }

    void controlsSitAtTheirPlaces_data() {
        QTest::addColumn<QString>("window");  // "main", or the main window's "records" or "export" window
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");  // the group box the control sits in; empty for the window
        // Relative to the control's parent, as geometry() is. For a control in a group box that is
        // the box and not the window: "points" at (5, 17) in the account group at (90, 8) stands
        // at (95, 25) in the window.
        QTest::addColumn<QRect>("place");
        const QString main = qs("main");
        const QString records = qs("records");
        const QString exporting = qs("export");
        const QString account = qs("accountGroup");
        const QString links = qs("linksGroup");
        QTest::newRow("account group") << main << account << qs("我的账号") << QString() << QRect(90, 8, 342, 48);
        QTest::newRow("points") << main << qs("pointsButton") << qs("查询积分") << account << QRect(5, 17, 66, 23);
        QTest::newRow("records") << main << qs("recordsButton") << qs("查询记录") << account
                                 << QRect(88, 17, 66, 23);
        // In the gap between the records and the export buttons.
        QTest::newRow("settings") << main << qs("settingsButton") << qs("设置") << account << QRect(175, 17, 66, 23);
        QTest::newRow("export") << main << qs("exportButton") << qs("导出数据") << account << QRect(261, 16, 66, 23);
        QTest::newRow("links group") << main << links << qs("需要解析链接(右键粘贴链接)") << QString()
                                     << QRect(0, 61, 536, 520);
        QTest::newRow("list") << main << qs("linkList") << QString() << links << QRect(8, 16, 520, 488);
        QTest::newRow("start") << main << qs("startButton") << qs("开始工作") << QString() << QRect(65, 589, 88, 38);
        QTest::newRow("stop") << main << qs("stopButton") << qs("暂停工作") << QString() << QRect(368, 589, 88, 38);
        // Under the buttons, empty until a run or a paste has something to say.
        QTest::newRow("status line") << main << qs("statusLine") << QString() << QString() << QRect(6, 634, 530, 20);
        QTest::newRow("records: loading label") << records << qs("loadingLabel") << qs("数据加载中_") << QString()
                                                << QRect(61, 216, 504, 128);
        // Above the list, which gives up the height it takes.
        QTest::newRow("records: filter") << records << qs("recordsFilter") << QString() << QString()
                                         << QRect(6, 8, 635, 22);
        QTest::newRow("records: list") << records << qs("recordsList") << QString() << QString()
                                       << QRect(6, 34, 635, 590);
        QTest::newRow("export: prompt") << exporting << qs("batchPrompt") << qs("请输入批次编号：") << QString()
                                        << QRect(6, 6, 96, 24);
        QTest::newRow("export: batch box") << exporting << qs("batchBox") << QString() << QString()
                                           << QRect(103, 10, 209, 16);
        QTest::newRow("export: button") << exporting << qs("exportButton") << qs("导出") << QString()
                                        << QRect(320, 5, 56, 24);
        QTest::newRow("export: progress") << exporting << qs("exportProgress") << QString() << QString()
                                          << QRect(1, 40, 376, 24);
        // Under the progress bar, flush right with it and the button.
        QTest::newRow("export: convert") << exporting << qs("convertAfterExport") << qs("导出后转换") << QString()
                                         << QRect(280, 68, 96, 24);
        // Left of "导出后转换", empty before the first export.
        QTest::newRow("export: result") << exporting << qs("exportResult") << QString() << QString()
                                        << QRect(6, 68, 270, 24);
    }
    // The dialogs are built here but never shown, so their controls must have their places from
    // construction on, without waiting for a first show.
    void controlsSitAtTheirPlaces() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, group);
        QFETCH(QRect, place);
        ClientWindow& mainWindow = open();
        std::unique_ptr<QWidget> dialog;
        if (window == qs("records")) {
            dialog = std::make_unique<RecordsWindow>(service_->client(), *desktop_, &mainWindow);
        } else if (window == qs("export")) {
            dialog = std::make_unique<ExportWindow>(mainWindow, &mainWindow);
        }
        QWidget& shown = dialog ? *dialog : static_cast<QWidget&>(mainWindow);
        // Looked up as a plain QWidget because the rows name controls of many types. The caption
        // is read through captionOf for the same reason.
        auto* widget = shown.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(test::captionOf(widget), caption);
        QCOMPARE(widget->geometry(), place);
        // Comparing the parent fixes the coordinate system of the place above: the same numbers in
        // another parent would be another spot on the screen.
        QWidget* expectedParent = &shown;
        if (!group.isEmpty()) expectedParent = control<QGroupBox>(shown, group.toLatin1().constData());
        QCOMPARE(widget->parentWidget(), expectedParent);
    }

    // An edge in the set means that the distance to that edge stays as it was, and two opposite
    // edges make the control stretch. With 300 x 200 added, the start button (left and bottom)
    // goes from (65, 589) to (65, 789) at the same size, the stop button (right and bottom) moves
    // from x 368 to 668, and the list (all four) grows from 520 x 488 to 820 x 688.
    void grownWindowMovesEachControlWithItsEdges_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Qt::Edges>("edges");  // the window's edges the control keeps its distance to
        const Qt::Edges all = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
        const Qt::Edges topLeft = Qt::LeftEdge | Qt::TopEdge;
        const Qt::Edges topRight = Qt::RightEdge | Qt::TopEdge;
        const Qt::Edges topWide = Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge;
        const struct {
            const char* window;
            const char* name;
            Qt::Edges edges;
        } controls[] = {
            {"main", "accountGroup", topLeft},
            {"main", "pointsButton", topLeft},
            {"main", "exportButton", topLeft},
            {"main", "linksGroup", all},
            {"main", "linkList", all},
            {"main", "startButton", Qt::LeftEdge | Qt::BottomEdge},
            {"main", "stopButton", Qt::RightEdge | Qt::BottomEdge},
            {"main", "statusLine", Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge},
            {"records", "loadingLabel", all},
            {"records", "recordsFilter", topWide},
            {"records", "recordsList", all},
            {"export", "batchPrompt", topLeft},
            {"export", "batchBox", topWide},
            {"export", "exportButton", topRight},
            {"export", "exportProgress", topWide},
            {"export", "convertAfterExport", topRight},
            {"export", "exportResult", topWide},
        };
        for (const auto& control : controls) {
            // The row's name joins window and control, which keeps it unique although
            // "exportButton" occurs in two windows.
            QTest::addRow("%s: %s", control.window, control.name)
                << qs(control.window) << qs(control.name) << control.edges;
        }
    }
    void grownWindowMovesEachControlWithItsEdges() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(Qt::Edges, edges);
        // Width and height grow by different amounts, so a control that follows the wrong axis
        // shows a wrong number.
        const QSize growth(300, 200);
        std::unique_ptr<QWidget> dialog;
        QWidget& shown = openShown(window, dialog);
        const QSize described = shown.size();
        auto* widget = shown.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        // Measured in the window and not in the parent. A button in a group box keeps the same
        // geometry() even when its box moves, so the parent's coordinates would hide a wrongly
        // anchored box.
        const QRect before = test::placeInWindow(shown, *widget);

        shown.resize(described + growth);
        // The anchors are worked out from the full growth, so the window must first have taken the
        // size it was asked for.
        QCOMPARE(shown.size(), described + growth);
        test::verifyAnchored(before, test::placeInWindow(shown, *widget), described, edges, growth);
        // A failed check inside verifyAnchored returns from that helper alone. Without this line
        // the test would go on and report the way back as a second failure.
        if (QTest::currentTestFailed()) return;

        // Back at the size it was laid out for, the control is where it started.
        shown.resize(described);
        QCOMPARE(test::placeInWindow(shown, *widget), before);
    }

    // The size a window opens with is also its minimum. Adding a control that needs more room
    // therefore means changing the row here as well as the places above.
    void windowIsNeverSmallerThanItsLayout_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("described");
        QTest::newRow("main") << qs("main") << QSize(542, 659);
        QTest::newRow("records") << qs("records") << QSize(648, 656);
        QTest::newRow("export") << qs("export") << QSize(387, 96);
    }
    void windowIsNeverSmallerThanItsLayout() {
        QFETCH(QString, window);
        QFETCH(QSize, described);
        std::unique_ptr<QWidget> dialog;
        QWidget& shown = openShown(window, dialog);
        QCOMPARE(shown.size(), described);
        QCOMPARE(shown.minimumSize(), described);
        // Qt limits a resize to the minimum size. For the main window the request is 271 x 330,
        // and it stays at 542 x 659.
        shown.resize(described / 2);
        QCOMPARE(shown.size(), described);
    }

    void windowTitlePlaceAndColumns() {
        ClientWindow& window = open();
        QCOMPARE(window.windowTitle(), qs("Quenvo实时"));
        QCOMPARE(window.geometry(), QRect(50, 50, 542, 659));
        auto* list = control<QTableView>(window, "linkList");
        const char* titles[] = {"序号", "商品id", "状态"};
        // Together 510, which fits the list's width of 520.
        const int widths[] = {50, 120, 340};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list->model()->headerData(i, Qt::Horizontal).toString(), qs(titles[i]));
            QCOMPARE(list->columnWidth(i), widths[i]);
        }
    }

    void pasteAddsGoodsLinksAndShowsTheFormatMessageWhenDue() {
        ClientWindow& window = open();
        // Three good lines and a line without the prefix: three rows, no message; bare line feeds work.
        pasteAndWait(window, link("1") + "\r\n" + link("22") + "\n" + link("1&x=1?id=333") + "\r\nother text\r\n");
        // The third link holds "?id=" twice, "?id=1&x=1?id=333", and the row gets 333, the part
        // after the last one. That is why it counts as a plain number although an "&" stands
        // before it.
        QCOMPARE(column(window.links(), kGoodsIdColumn), (std::vector<std::string>{"1", "22", "333"}));
        QCOMPARE(column(window.links(), kSerialColumn), (std::vector<std::string>{"1", "2", "3"}));
        QVERIFY(desktop_->messages.empty());
        QVERIFY(control<QPushButton>(window, "startButton")->isEnabled());
        QVERIFY(control<QPushButton>(window, "stopButton")->isEnabled());
        auto* status = control<StatusLine>(window, "statusLine");
        // "other text" is neither a row nor a skipped line: the status speaks of skipped lines
        // only for links whose id is not all digits.
        QCOMPARE(status->fullText(), qs("已加入 3 行"));

        // Links copied with parameters after the id stay out, but the status line says how many
        // and shows the first, without a message box.
        pasteAndWait(window, link("44") + "\r\n" + link("123456&from=share") + "\r\n" + link("7&from=share"));
        // The counts belong to this paste alone: 1 row added to the 3 already there, and 2 lines
        // skipped. The note quotes the first skipped link, the one with 123456, while the one with
        // 7 is merely counted.
        QCOMPARE(column(window.links(), kGoodsIdColumn), (std::vector<std::string>{"1", "22", "333", "44"}));
        QVERIFY(desktop_->messages.empty());
        const QString note =
            qs("已加入 1 行，跳过 2 行（id 后不是纯数字）：") + QString::fromStdString(link("123456&from=share"));
        QCOMPARE(status->fullText(), note);
        QCOMPARE(status->toolTip(), note);
        // The line is too long for the label: it shows cut, and whole in the tooltip.
        QVERIFY(status->text().endsWith(QChar(0x2026)));
        // The ellipsis alone does not prove that the cut text fits, so its drawn width is measured
        // against the room inside the label.
        QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->contentsRect().width());
        window.clearLinks();
        pasteAndWait(window, link("1") + "\r\n" + link("22") + "\r\n" + link("333"));

        // The same link again adds a row; a last link line with nothing after "?id=" shows the message.
        pasteAndWait(window, link("1") + "\r\n" + link(""));
        // One paste can do both things: its first line becomes row 4, although id 1 is already
        // listed, and its empty last line still brings the message.
        QCOMPARE(column(window.links(), kGoodsIdColumn), (std::vector<std::string>{"1", "22", "333", "1"}));
        QCOMPARE(desktop_->messages.size(), std::size_t{1});
        const std::string example = link("XXXXXXXXXX");
        QCOMPARE(desktop_->messages[0].caption, gbk("信息："));
        QCOMPARE(desktop_->messages[0].text, gbk("格式错误\r\nks格式：") + example + gbk("\r\n已自动复制格式"));
        // The example replaces the links that were in the clipboard, so a further paste needs its
        // clipboard text set again, as pasteAndWait does.
        QCOMPARE(desktop_->clipboard, gbk("ks格式：") + example);

        // "删除本行" on row 2 of 4 numbers the rest 1, 2, 3; without a selection nothing goes.
        selectRow(window, 1);
        window.deleteSelectedLink();
        // Row index 1 is the link 22. Once it is gone, 333 moves from serial 3 to 2 and the second
        // 1 from 4 to 3.
        QCOMPARE(column(window.links(), kGoodsIdColumn), (std::vector<std::string>{"1", "333", "1"}));
        QCOMPARE(column(window.links(), kSerialColumn), (std::vector<std::string>{"1", "2", "3"}));
        control<QTableView>(window, "linkList")->clearSelection();
        window.deleteSelectedLink();
        QCOMPARE(window.links().size(), std::size_t{3});
        window.clearLinks();
        QCOMPARE(window.links().size(), std::size_t{0});
    }

    void theMenusEndInAboutWhichSaysTheVersion() {
        ClientWindow& window = open();
        // The list's menu, then the window's, which a right-click on a button or a frame opens.
        QCOMPARE(
            test::contextMenuEntries(*control<QTableView>(window, "linkList")),
            (QStringList{qs("粘贴链接"), qs("清空"), qs("删除本行"), qs("继续未完成"), qs("切换账号"), qs("关于")}));
        for (const char* name : {"startButton", "accountGroup"})
            QCOMPARE(test::contextMenuEntries(*control<QWidget>(window, name)), QStringList{qs("关于")});
        QVERIFY(desktop_->messages.empty());

        // Triggering the action runs its handler without a menu on the screen, which would hold
        // the test in its own event loop.
        control<QAction>(window, "aboutAction")->trigger();
        QCOMPARE(desktop_->messages.size(), std::size_t{1});
        // The compiler joins GOODS_PROJECT_VERSION to the literal before it, so the macro must be
        // a string literal. The expected text then follows the project's version without a change
        // here.
        QCOMPARE(desktop_->messages[0].text, gbk("Quenvo实时\n版本 " GOODS_PROJECT_VERSION));
        QCOMPARE(desktop_->messages[0].caption, gbk("关于"));
    }

    void ctrlVPastesAndDeleteRemovesTheSelectedRow() {
        ClientWindow& window = open();
        // Qt matches shortcuts against the active window and the widget with the focus. Without
        // the wait and the setFocus() below, the key presses could come to nothing.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* list = control<QTableView>(window, "linkList");
        list->setFocus();

        desktop_->clipboard = link("11") + "\r\n" + link("22") + "\r\n" + link("33") + "\r\n" + link("44");
        // Made before the key press, since the paste starts with it. The spy stays in use to the
        // end of the test, where its count shows that one Ctrl+V gave one paste and that neither
        // Delete started another.
        QSignalSpy pasted(&window, &ClientWindow::pasteFinished);
        QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(pasted.wait(patience));
        QCOMPARE(column(window.links(), kGoodsIdColumn), (std::vector<std::string>{"11", "22", "33", "44"}));

        // Delete: the selected row goes and the rest are numbered on, as "删除本行" does.
        selectRow(window, 1);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(column(window.links(), kGoodsIdColumn), (std::vector<std::string>{"11", "33", "44"}));
        QCOMPARE(column(window.links(), kSerialColumn), (std::vector<std::string>{"1", "2", "3"}));
        list->clearSelection();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(window.links().size(), std::size_t{3});

        // The menu's entries name their keys.
        QStringList shortcuts;
        for (const QAction* action : list->actions()) shortcuts << action->shortcut().toString();
        // The list itself carries exactly two actions, paste before delete. The expected texts are
        // built from Qt's standard keys because the bindings, and the way they are written, depend
        // on the platform.
        QCOMPARE(shortcuts, (QStringList{QKeySequence(QKeySequence::Paste).toString(),
                                         QKeySequence(QKeySequence::Delete).toString()}));
        QCOMPARE(pasted.count(), 1);
    }

    void closingDuringALargePasteStopsItAtTheNextBatch() {
        ClientWindow& window = open();
        // Must stay far above kPasteBatchRows: the close has to arrive while batches are still to
        // come, or the check for fewer rows than links fails.
        const std::size_t links = 100000;
        std::string clipboard;
        // Each id is the link's own index, so comparing a row's id with its row number shows both
        // the order and any gap.
        for (std::size_t i = 0; i < links; ++i) clipboard += link(std::to_string(i)) + "\r\n";
        desktop_->clipboard = clipboard;
        QSignalSpy finished(&window, &ClientWindow::pasteFinished);
        QSignalSpy inserted(&window.links(), &QAbstractItemModel::rowsInserted);
        window.paste();
        QVERIFY(inserted.wait(patience));  // the first batch is in

        // Closing asks the paste to stop but does not cut it off: pasteFinished still comes
        // afterwards, and the batch in hand is either in whole or not at all.
        QVERIFY(window.close());
        QVERIFY(finished.wait(patience));
        // The rows pasted until the stop are the clipboard's first links, whole batches of them.
        const std::vector<std::string> ids = column(window.links(), kGoodsIdColumn);
        QVERIFY(!ids.empty());
        QVERIFY(ids.size() < links);
        QCOMPARE(ids.size() % kPasteBatchRows, std::size_t{0});
        for (std::size_t row = 0; row < ids.size(); ++row) QCOMPARE(ids[row], std::to_string(row));
        QVERIFY(desktop_->messages.empty());
        // From here on `window` refers to a destroyed object, and nothing below may use it.
        window_.reset();
    }

    void startOnAnEmptyListOnlyShowsTheNotice() {
        ClientWindow& window = open();
        desktop_->clipboard = "untouched";
        // The refusal is decided on the window thread, before any worker could start: no batch
        // number is drawn, so nothing can have been sent.
        control<QPushButton>(window, "startButton")->click();
        QCOMPARE(desktop_->notices, (std::vector<std::string>{gbk("请先导入链接")}));
        QVERIFY(desktop_->messages.empty());
        // A start that goes through copies the new batch number to the clipboard, so a refused one
        // must not write there at all, not even the same text again.
        QVERIFY(!desktop_->clipboardWritten);
        QCOMPARE(window.batchNumber(), std::string());
        QVERIFY(service_->simulator.requests().empty());
    }

    void runSubmitsEveryRowAndAStopDuringTheSecondRequestKeepsItInProgress() {
        // The second goods id's reply is held back until the simulator stops.
        service_->simulator.setBehaviour({.delay = 1h, .delayedGoodsIds = {"102"}});
        ClientWindow& window = open();
        pasteAndWait(window, link("101") + "\r\n" + link("102") + "\r\n" + link("103"));
        QSignalSpy ended(&window, &ClientWindow::runEnded);
        control<QPushButton>(window, "startButton")->click();

        // The batch number is there as soon as the click returns, before any row has been
        // answered. The clipboard, which held the pasted links, now holds this number.
        const std::string batch = window.batchNumber();
        QCOMPARE(batch.size(), std::size_t{13});
        QCOMPARE(desktop_->clipboard, batch);
        QCOMPARE(desktop_->messages.size(), std::size_t{1});
        QCOMPARE(desktop_->messages[0].caption, gbk("温馨提醒"));
        QVERIFY(desktop_->messages[0].text.find(batch) != std::string::npos);
        // "....._" marks the row whose request is on its way. Rows go out one after the other, so
        // row 1 has its reply by now and row 3 has not been sent.
        QVERIFY(QTest::qWaitFor([&] { return window.links().cell(1, kStatusColumn) == "....._"; }, patience));
        QVERIFY(!control<QPushButton>(window, "startButton")->isEnabled());
        // One row done, two to go at the run's pause (1 ms here).
        auto* status = control<StatusLine>(window, "statusLine");
        // Two rows at 1 ms make 2 ms, and the line still says 1 second: a remainder below a second
        // is not shown as 0.
        QCOMPARE(status->fullText(), qs("已提交 1/3，剩余约 1 秒"));

        control<QPushButton>(window, "stopButton")->click();
        // The run ends although the request for 102 would hang for an hour, so a stop does not
        // wait for the reply in progress.
        QVERIFY(ended.wait(patience));
        // The interrupted row keeps its mark and the row after it stays empty. Those two states
        // are what resumeRun picks up.
        QCOMPARE(column(window.links(), kStatusColumn),
                 (std::vector<std::string>{gbk("提交成功 101"), "....._", ""}));
        QVERIFY(control<QPushButton>(window, "startButton")->isEnabled());
        QCOMPARE(status->fullText(), qs("已提交 1/3，剩余约 1 秒"));  // where the stop found it
        const auto submissions = service_->simulator.submissions();
        // A lower bound is enough here: row 1 must have arrived, and whatever arrived must carry
        // the batch number that was shown.
        QVERIFY(submissions.size() >= 1);
        for (const auto& submission : submissions) QCOMPARE(submission.batchNumber, batch);

        // "继续未完成": only the rows without a reply, under the same batch number.
        service_->simulator.setBehaviour({});
        // Counted after the stop and after the delay is lifted, so the two submissions found later
        // belong to the resumed run alone. With the delay still set, 102 would hang again.
        const std::size_t before = service_->simulator.submissions().size();
        window.resumeRun();
        // The spy already holds the first end, but wait() returns only for a new signal, so it
        // really waits for the resumed run.
        QVERIFY(ended.wait(patience));
        QCOMPARE(column(window.links(), kStatusColumn),
                 (std::vector<std::string>{gbk("提交成功 101"), gbk("提交成功 102"), gbk("提交成功 103")}));
        QCOMPARE(status->fullText(), qs("已提交 3/3"));
        const auto after = service_->simulator.submissions();
        // Exactly two more, 102 and 103: the row that has its reply, 101, is not sent a second
        // time.
        QCOMPARE(after.size(), before + 2);
        QCOMPARE(after[before].goodsId, std::string("102"));
        QCOMPARE(after[before + 1].goodsId, std::string("103"));
        QCOMPARE(after[before + 1].batchNumber, batch);
        QCOMPARE(desktop_->messages.size(), std::size_t{1});  // no second batch message
    }

    void closeAsksAndCancelKeepsTheRunGoing() {
        service_->simulator.setBehaviour({.delay = 1h, .delayedGoodsIds = {"2"}});
        ClientWindow& window = open();
        pasteAndWait(window, link("1") + "\r\n" + link("2"));
        window.startRun();
        QVERIFY(QTest::qWaitFor([&] { return window.links().cell(1, kStatusColumn) == "....._"; }, patience));

        // The fake desktop answers the close question with this value. With false, close() reports
        // that the window refused, and both the window and its run stay as they were.
        desktop_->answer = false;
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(desktop_->questions.size(), std::size_t{1});
        QCOMPARE(desktop_->questions[0].text, gbk("是否关闭"));
        QCOMPARE(desktop_->questions[0].caption, gbk("是否关闭"));
        QVERIFY(!control<QPushButton>(window, "startButton")->isEnabled());  // the run goes on

        desktop_->answer = true;
        QVERIFY(window.close());
        // The window goes while the request still hangs: destroying it must not wait for the server.
        window_.reset();
        // Row 1 is the one submission received. Row 2 was still unanswered when the window went,
        // and closing sent nothing more.
        QCOMPARE(service_->simulator.submissions().size(), std::size_t{1});
    }

    void closingDuringAHangingExportAndPointsQueryEndsAtOnce() {
        // Without delayedGoodsIds the delay holds back every reply, here both the export's and the
        // points query's.
        service_->simulator.setBehaviour({.delay = 1h});
        ClientWindow& window = open();
        window.startExport("ABC0123456789");
        window.queryPoints();
        // The workers reach the window before they send: wait with its event loop running.
        QVERIFY(QTest::qWaitFor([&] { return service_->simulator.requests().size() >= 2; }, patience));
        QVERIFY(window.isExporting());
        QVERIFY(!control<QPushButton>(window, "pointsButton")->isEnabled());
        QVERIFY(window.close());
        window_.reset();  // returns although both requests still hang
        // Jobs cut off by the close end silently: no notice about a failed export or points query
        // may come up for a window that is gone.
        QVERIFY(desktop_->notices.empty());
    }

    void pointsQueryShowsTheRemainingPoints() {
        ClientWindow& window = open();
        QSignalSpy finished(&window, &ClientWindow::pointsFinished);
        control<QPushButton>(window, "pointsButton")->click();
        QVERIFY(finished.wait(patience));
        // The 50 is what init() gave the account.
        QCOMPARE(desktop_->notices, (std::vector<std::string>{gbk("剩余积分：50")}));
        QVERIFY(control<QPushButton>(window, "pointsButton")->isEnabled());
    }

    void recordsWindowListsTheRecordsAndCopiesABatchNumber() {
        ClientWindow& window = open();
        // Goods ids longer than a batch number's digits, so the filter cannot find one in the other.
        pasteAndWait(window, link("71111111111") + "\r\n" + link("82222222222"));
        QSignalSpy ended(&window, &ClientWindow::runEnded);
        window.startRun();
        QVERIFY(ended.wait(patience));
        const std::string batch = window.batchNumber();

        // The checks run inside a callback. If the window never opened they would not run and
        // nothing would fail, so the flag, set as the callback's last step, proves that they ran
        // to the end.
        bool checked = false;
        // Registered before openRecords(), which does not return until the window is closed.
        whenShown(window, &ClientWindow::recordsWindowShown, [&](QWidget& dialog) {
            auto& records = static_cast<RecordsWindow&>(dialog);
            QCOMPARE(records.windowTitle(), qs("记录"));
            QCOMPARE(records.size(), QSize(648, 656));
            // Loading may have ended before the check begins. Waiting regardless would then run
            // into the timeout, because the signal has already been sent.
            if (records.isLoading()) QVERIFY(QSignalSpy(&records, &RecordsWindow::loadingFinished).wait(patience));
            auto* list = records.findChild<QTableView*>(QStringLiteral("recordsList"));
            QVERIFY(list->isVisible());
            QCOMPARE(records.records().rowCount(), 2);
            const char* titles[] = {"序号", "商品id", "状态", "排队状态", "时间", "批次编号"};
            const int widths[] = {80, 120, 100, 70, 130, 130};
            const int timeColumn = 4;
            const int batchColumn = 5;
            for (int i = 0; i < 6; ++i) {
                QCOMPARE(list->model()->headerData(i, Qt::Horizontal).toString(), qs(titles[i]));
                // The time and batch columns are left out because they share their room depending
                // on the font. Only their sum, 130 + 130 = 260, is fixed.
                if (i != timeColumn && i != batchColumn) QCOMPARE(list->columnWidth(i), widths[i]);
            }
            // "时间" takes the width it needs from "批次编号": the columns still fit the list.
            QVERIFY(list->columnWidth(timeColumn) >= widths[timeColumn]);
            QCOMPARE(list->columnWidth(timeColumn) + list->columnWidth(batchColumn),
                     widths[timeColumn] + widths[batchColumn]);
            QVERIFY(!list->horizontalScrollBar()->isVisible());
            // Both show their texts whole: the text, the style's margins on both sides of a cell's
            // text and the grid line fit the column, so the delegate does not cut it short.
            const int textMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                QCOMPARE(list->model()->index(row, timeColumn).data().toString().size(),
                         qsizetype(19));  // a whole "yyyy-MM-dd hh:mm:ss"
                for (const int column : {timeColumn, batchColumn}) {
                    const QString text = list->model()->index(row, column).data().toString();
                    const int needed = list->fontMetrics().horizontalAdvance(text) + 2 * textMargin + 1;
                    QVERIFY2(
                        list->columnWidth(column) >= needed,
                        qPrintable(QStringLiteral("%1: %2 < %3").arg(text).arg(list->columnWidth(column)).arg(needed)));
                }
            }
            QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("1"));
            QCOMPARE(list->model()->index(1, 1).data().toString(), QStringLiteral("82222222222"));

            // "复制 批次编号": the selected row's batch number; no selection gives the empty text.
            list->selectRow(1);
            records.copyBatchNumber();
            QCOMPARE(desktop_->clipboard, batch);
            list->clearSelection();
            records.copyBatchNumber();
            // Copying without a selection empties the clipboard instead of leaving the batch
            // number from the step before.
            QCOMPARE(desktop_->clipboard, std::string());

            // The filter finds a goods id; the serial numbers stay those of the reply.
            records.findChild<QLineEdit*>(QStringLiteral("recordsFilter"))->setText(QStringLiteral("82222222222"));
            QCOMPARE(list->model()->rowCount(), 1);
            // The one row left is the second record of the reply, and it still says 2. Numbering
            // the filtered rows anew would give 1.
            QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("2"));
            checked = true;
        });
        // Blocks until whenShown has closed the window, so the locals that the check captured by
        // reference are alive for as long as it runs.
        window.openRecords();
        QVERIFY(checked);
        QVERIFY(desktop_->notices.empty());
    }

    void recordsWindowRefusesToCloseWhileLoadingAndShowsARefusalWhole() {
        // Every reply is held back a moment, and the account's password is wrong: the refusal
        // text is no JSON.
        service_->simulator.setBehaviour({.delay = 300ms});
        // The wrong password changes the client alone. The simulator still holds the real account
        // and therefore answers with a refusal.
        openSignedInAs(service_->clientWithPassword("wrong"));
        bool checked = false;
        whenShown(*window_, &ClientWindow::recordsWindowShown, [&](QWidget& dialog) {
            auto& records = static_cast<RecordsWindow&>(dialog);
            QVERIFY(records.isLoading());
            // The 300 ms delay leaves time to see the window while it loads. close() is refused
            // then, with a notice in place of a question.
            QVERIFY(!records.close());
            QCOMPARE(desktop_->notices, (std::vector<std::string>{gbk("数据加载中_")}));
            QVERIFY(records.findChild<QLabel*>(QStringLiteral("loadingLabel"))->isVisible());
            // This wait is needed beyond the checks below: whenShown closes the window next, and a
            // window that is still loading refuses to close.
            QVERIFY(QSignalSpy(&records, &RecordsWindow::loadingFinished).wait(patience));
            QCOMPARE(desktop_->notices.size(), std::size_t{2});
            QCOMPARE(desktop_->notices[1], gbk("账号或密码错误"));
            QCOMPARE(records.records().rowCount(), 0);
            checked = true;
        });
        window_->openRecords();
        QVERIFY(checked);
    }

    // A single element that is no object makes the whole reply a failed one, even after a good
    // record: [{"id":"1"},null] lists nothing, not one row. An object without fields still counts
    // as a record, so [{},{}] gives 2 rows.
    void recordsWindowShowsRowsThatAreNoObjectsAsAFailedReply_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("rows");  // -1: the reply is shown whole in a notice, and no row is listed
        QTest::newRow("numbers") << qs("[1,2,3]") << -1;
        QTest::newRow("a record, then a text") << qs(R"([{"id":"1"},"记录"])") << -1;
        QTest::newRow("an array in an array") << qs("[[]]") << -1;
        QTest::newRow("a null after a record") << qs(R"([{"id":"1"},null])") << -1;
        QTest::newRow("empty records") << qs("[{},{}]") << 2;
    }
    void recordsWindowShowsRowsThatAreNoObjectsAsAFailedReply() {
        QFETCH(QString, reply);
        QFETCH(int, rows);
        // Set before the window is built, because the records window loads on its own once it is
        // opened.
        service_->simulator.setRecordsReply(reply.toStdString());
        std::unique_ptr<QWidget> dialog;
        auto& records = static_cast<RecordsWindow&>(openShown(qs("records"), dialog));
        if (records.isLoading()) QVERIFY(QSignalSpy(&records, &RecordsWindow::loadingFinished).wait(patience));
        if (rows < 0) {
            // The reply is turned into the local encoding for the comparison, since one of the
            // rows holds Chinese text.
            QCOMPARE(desktop_->notices, (std::vector<std::string>{ui::qStringToLocal(reply)}));
            QCOMPARE(records.records().rowCount(), 0);
        } else {
            QVERIFY(desktop_->notices.empty());
            QCOMPARE(records.records().rowCount(), rows);
        }
    }

    void exportWindowWritesEveryItemAndSaysWhere_data() {
        QTest::addColumn<int>("key");  // 0: "导出" clicked; else this key in the batch box
        QTest::newRow("导出 clicked") << 0;
        QTest::newRow("Return in the batch box") << int(Qt::Key_Return);
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    }
    void exportWindowWritesEveryItemAndSaysWhere() {
        QFETCH(int, key);
        TemporaryFolder folder;
        service_->simulator.setExportItems("ABC0123456789", {{"1", "one"}, {"2", "two"}, {"3", "three"}});
        desktop_->folder = folder.path();
        ClientWindow& window = open();
        bool checked = false;
        whenShown(window, &ClientWindow::exportWindowShown, [&](QWidget& dialog) {
            QCOMPARE(dialog.windowTitle(), qs("导出数据(在记录 可查看批次编号)"));
            QCOMPARE(dialog.size(), QSize(387, 96));
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("batchPrompt"))->text(), qs("请输入批次编号："));
            dialog.findChild<QLineEdit*>(QStringLiteral("batchBox"))->setText(QStringLiteral("ABC0123456789"));
            QSignalSpy finished(&window, &ClientWindow::exportFinished);
            auto* button = dialog.findChild<QPushButton*>(QStringLiteral("exportButton"));
            // The keys must do what the button does, so all three rows share the checks that
            // follow.
            if (key == 0) {
                button->click();
            } else {
                QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("batchBox")), static_cast<Qt::Key>(key));
            }
            QVERIFY(finished.wait(patience));
            // One export, and the dialog stays open for the next batch.
            QCOMPARE(finished.count(), 1);
            QVERIFY(dialog.isVisible());
            auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("exportProgress"));
            // The bar counts items: three in the batch, so it ends at 3 of 3.
            QCOMPARE(progress->maximum(), 3);
            QCOMPARE(progress->value(), 3);
            QVERIFY(button->isEnabled());
            QCOMPARE(control<StatusLine>(dialog, "exportResult")->fullText(), qs("导出成功 3 个文件"));
            checked = true;
        });
        window.openExport();
        QVERIFY(checked);
        QCOMPARE(desktop_->browseTitles, (std::vector<std::string>{gbk("请选择储存数据的文件夹")}));
        // Each item becomes one file, named after its id, with its content unchanged: {"1", "one"}
        // gives 1.txt holding "one".
        QCOMPARE(goods::test::fileBytes(folder.path() / "1.txt"), std::string("one"));
        QCOMPARE(goods::test::fileBytes(folder.path() / "3.txt"), std::string("three"));
        QCOMPARE(desktop_->notices, (std::vector<std::string>{gbk("导出成功，已保存至[") + folder.localPath() + "]"}));
        // "导出后转换" was left unchecked: no records.
        QVERIFY(!fs::exists(folder.path() / pathFromUtf8("转换成功目录")));
    }

    void exportWindowCancelledBrowserAndClosingItDoesNotStopTheExport() {
        service_->simulator.setExportItems("B1", {{"1", "one"}});
        // No folder stands for a browser that was cancelled.
        desktop_->folder.reset();
        ClientWindow& window = open();
        // Declared outside the checks because it serves both openings, and the second export ends
        // after its window has closed.
        QSignalSpy finished(&window, &ClientWindow::exportFinished);
        whenShown(window, &ClientWindow::exportWindowShown, [&](QWidget& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("batchBox"))->setText(QStringLiteral("B1"));
            dialog.findChild<QPushButton*>(QStringLiteral("exportButton"))->click();
            // exportFinished comes for a cancelled export as well, so whoever waits for it is not
            // left hanging when no folder was chosen.
            QVERIFY(finished.wait(patience));
        });
        window.openExport();
        QCOMPARE(desktop_->notices, (std::vector<std::string>{gbk("请选择保存的文件夹")}));

        // Closed right after "导出", the window leaves the export running: its files and notice come.
        TemporaryFolder folder;
        desktop_->folder = folder.path();
        // Emptied so that the last comparison sees the second export's notice alone.
        desktop_->notices.clear();
        // Without a delay the export could be over before its window closes, and isExporting()
        // below would find nothing running.
        service_->simulator.setBehaviour({.delay = 300ms});
        whenShown(window, &ClientWindow::exportWindowShown, [&](QWidget& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("batchBox"))->setText(QStringLiteral("B1"));
            dialog.findChild<QPushButton*>(QStringLiteral("exportButton"))->click();
        });
        window.openExport();
        QVERIFY(window.isExporting());
        // The wait also protects the folder: it is a local of this test and is removed at its end,
        // so the export must have finished writing by then.
        QVERIFY(finished.wait(patience));
        QCOMPARE(goods::test::fileBytes(folder.path() / "1.txt"), std::string("one"));
        QCOMPARE(desktop_->notices, (std::vector<std::string>{gbk("导出成功，已保存至[") + folder.localPath() + "]"}));
    }

    void exportWindowConvertsAfterTheExportWhenAsked() {
        TemporaryFolder folder;
        // One item that converts and one that cannot, so the success and the failure count are
        // both 1 and the reason is named once.
        service_->simulator.setExportItems("ABC0123456789",
                                           {{"1", sim::sampleGoodsContent("1")}, {"2", "not goods data"}});
        desktop_->folder = folder.path();
        ClientWindow& window = open();
        bool checked = false;
        whenShown(window, &ClientWindow::exportWindowShown, [&](QWidget& dialog) {
            auto* convert = control<QCheckBox>(dialog, "convertAfterExport");
            QCOMPARE(convert->text(), qs("导出后转换"));
            QVERIFY(!convert->isChecked());
            // Under the progress bar, inside the window, its text not cut off; the described
            // controls keep their places.
            QCOMPARE(convert->geometry(), QRect(280, 68, 96, 24));
            QVERIFY(QRect(QPoint(0, 0), dialog.size()).contains(convert->geometry()));
            QVERIFY(convert->sizeHint().width() <= convert->width());
            QVERIFY(convert->sizeHint().height() <= convert->height());
            QCOMPARE(control<QPushButton>(dialog, "exportButton")->geometry(), QRect(320, 5, 56, 24));
            QCOMPARE(control<QProgressBar>(dialog, "exportProgress")->geometry(), QRect(1, 40, 376, 24));
            QVERIFY(!convert->geometry().intersects(control<QProgressBar>(dialog, "exportProgress")->geometry()));

            convert->setChecked(true);
            control<QLineEdit>(dialog, "batchBox")->setText(QStringLiteral("ABC0123456789"));
            QSignalSpy finished(&window, &ClientWindow::exportFinished);
            auto* button = control<QPushButton>(dialog, "exportButton");
            auto* result = control<StatusLine>(dialog, "exportResult");
            // The export's notice stays up (as a real one does for 5 s) until the conversion has
            // ended: its notice comes and "导出" is enabled meanwhile, with the line saying both.
            bool held = false;
            // Called while the window shows its notice, on the window's thread. qWaitFor runs the
            // event loop inside that call, which is what lets the conversion finish and report
            // while the first notice is still up.
            desktop_->onNotice = [&](const std::string&) {
                // The conversion's own notice arrives during the wait and calls this hook again.
                // exchange() returns the earlier value, so the first call goes on and the nested
                // one returns at once instead of waiting as well.
                if (std::exchange(held, true)) return;
                // At the first notice the files are written but the conversion is still open, so a
                // new export cannot be started yet.
                QVERIFY(!button->isEnabled());
                QVERIFY(QTest::qWaitFor([&] { return button->isEnabled(); }, patience));
                QCOMPARE(desktop_->notices.size(), std::size_t{2});
                QCOMPARE(result->fullText(), qs("导出成功 2 个文件，转换成功 1 条，失败 1 条"));
            };
            button->click();
            QVERIFY(finished.wait(patience));
            QVERIFY(held);
            QVERIFY(button->isEnabled());
            checked = true;
        });
        window.openExport();
        QVERIFY(checked);
        const fs::path records = folder.path() / pathFromUtf8("转换成功目录");
        QCOMPARE(desktop_->notices,
                 (std::vector<std::string>{gbk("导出成功，已保存至[") + folder.localPath() + "]",
                                           gbk("转换成功 1 条，失败 1 条：json分析失败 1 条\r\n已保存至[") +
                                               pathToLocal(records) + "]"}));
        QVERIFY(goods::test::fileBytes(records / "1.txt").starts_with("{\"store\":{\"initDataObj\":{\"goods\":"));
        // An item that fails to convert leaves no file among the converted ones, not even an empty
        // one.
        QVERIFY(!fs::exists(records / "2.txt"));

        // The notices are gone; the line stays, also in the export window opened again.
        bool reopened = false;
        whenShown(window, &ClientWindow::exportWindowShown, [&](QWidget& dialog) {
            QCOMPARE(control<StatusLine>(dialog, "exportResult")->fullText(),
                     qs("导出成功 2 个文件，转换成功 1 条，失败 1 条"));
            reopened = true;
        });
        window.openExport();
        QVERIFY(reopened);
    }

    void exportWindowShowsARefusalsMsgAndStartsTheProgressAgain() {
        TemporaryFolder folder;
        service_->simulator.setExportItems("ABC0123456789", {{"1", "one"}, {"2", "two"}, {"3", "three"}});
        desktop_->folder = folder.path();
        ClientWindow& window = open();
        bool checked = false;
        whenShown(window, &ClientWindow::exportWindowShown, [&](QWidget& dialog) {
            auto* batch = control<QLineEdit>(dialog, "batchBox");
            auto* button = control<QPushButton>(dialog, "exportButton");
            auto* progress = control<QProgressBar>(dialog, "exportProgress");
            auto* result = control<StatusLine>(dialog, "exportResult");
            QSignalSpy finished(&window, &ClientWindow::exportFinished);
            batch->setText(QStringLiteral("ABC0123456789"));
            button->click();
            QVERIFY(finished.wait(patience));
            QCOMPARE(progress->format(), qs("3/3"));

            // A batch the service does not know: its "msg" in the notice and the line, not the
            // raw reply, and the bar starts from nothing instead of keeping 3/3.
            batch->setText(QStringLiteral("NOPE"));
            button->click();
            // A refusal ends in exportFinished like a success, so the same spy serves both
            // exports.
            QVERIFY(finished.wait(patience));
            QCOMPARE(progress->format(), qs("0/0"));
            QCOMPARE(progress->value(), 0);
            QCOMPARE(result->fullText(), qs("批次不存在"));
            QVERIFY(button->isEnabled());
            checked = true;
        });
        window.openExport();
        QVERIFY(checked);
        QCOMPARE(desktop_->notices,
                 (std::vector<std::string>{gbk("导出成功，已保存至[") + folder.localPath() + "]", gbk("批次不存在")}));
    }

    void signInAsksForWhatIsMissingAndChecksTheAccountBeforeItCloses() {
        TemporaryFolder folder;
        // The "config" folder does not exist yet, so saving the account has to create it along
        // with the file.
        const fs::path settingsFile = folder.path() / "config" / "settings.ini";
        // Sends the settings to the temporary folder, so that the test neither reads nor
        // overwrites the settings of whoever runs it.
        const EnvironmentLookup environment = [&](const char* name) -> std::optional<std::string> {
            if (std::string(name) == "LINKCLIENT_SETTINGS") return settingsFile.string();
            return std::nullopt;
        };
        SignInDialog dialog(ClientSettings{}, environment, *desktop_);
        QSignalSpy checked(&dialog, &SignInDialog::checkFinished);
        auto* host = dialog.findChild<QLineEdit*>(QStringLiteral("hostBox"));
        auto* port = dialog.findChild<QLineEdit*>(QStringLiteral("portBox"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("accountBox"));
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("passwordBox"));
        auto* answer = dialog.findChild<QLabel*>(QStringLiteral("signInAnswer"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        // The dialog is not run as a modal one here: signIn() is called directly, and the test's
        // own waits drive the event loop. The fields are checked in order, the server before the
        // account and password.
        dialog.signIn();  // no host yet
        QCOMPARE(desktop_->notices, (std::vector<std::string>{gbk("服务器地址无效")}));
        host->setText(QStringLiteral("127.0.0.1"));
        port->setText(QString::number(service_->simulator.port()));
        name->setText(qs("店铺 张三"));
        dialog.signIn();  // no password
        QCOMPARE(desktop_->notices.back(), gbk("请输入账号和密码"));
        QVERIFY(service_->simulator.requests().empty());
        // A new dialog's result is Rejected as well, so this says only that the dialog has not
        // been accepted.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // A wrong password: the dialog stays with the service's answer, and nothing is saved.
        dialog.findChild<QCheckBox*>(QStringLiteral("rememberAccount"))->setChecked(true);
        password->setText(qs("secret&中"));
        dialog.signIn();
        // signIn() returns while the check is still under way. The button is off until the answer
        // comes, so a second check cannot be started beside the first.
        QVERIFY(dialog.isChecking());
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("signInButton"))->isEnabled());
        QVERIFY(checked.wait(patience));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isChecking());
        QCOMPARE(answer->text(), qs("账号或密码错误"));
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("signInButton"))->isEnabled());
        // The account counts as signed in only after the service has accepted it. Until then both
        // getters are empty, whatever the boxes hold, and "remember" has no effect.
        QVERIFY(dialog.accountName().empty());
        QVERIFY(dialog.password().empty());
        QVERIFY(!fs::exists(settingsFile));

        password->setText(QString::fromUtf8(goods::test::kAccountPasswordUtf8));
        dialog.signIn();
        QVERIFY(checked.wait(patience));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.accountName(), gbk("店铺 张三"));
        QCOMPARE(dialog.password(), utf8ToLocal(goods::test::kAccountPasswordUtf8));
        // The accepted password moves to password() and leaves the box.
        QVERIFY(password->text().isEmpty());
        const std::string saved = goods::test::fileBytes(settingsFile);
        QVERIFY(saved.find("host = 127.0.0.1") != std::string::npos);
        QVERIFY(saved.find("account = 店铺 张三") != std::string::npos);
        // Neither the refused nor the accepted password may reach the file. "p&w#d" is the start
        // of the right one, and a part is enough to find it.
        QVERIFY(saved.find("secret") == std::string::npos);
        QVERIFY(saved.find("p&w#d") == std::string::npos);
        const auto requests = service_->simulator.requests();
        // Two requests for four calls of signIn(): the two that lacked a field were answered by
        // the dialog itself and sent nothing.
        QCOMPARE(requests.size(), std::size_t{2});
        for (const auto& request : requests) QCOMPARE(request.values.at("type"), std::string("cxjf"));
    }

    void signInSaysWhyWhenNoAnswerCameAndCancelStopsAHangingCheck() {
        ClientSettings settings;
        settings.host = "127.0.0.1";
        settings.port = service_->simulator.port();
        settings.accountName = gbk("店铺 张三");
        {
            // Nothing listens: the dialog says so and stays.
            SimulatedService gone;
            ClientSettings nowhere = settings;
            // The port is read while the simulator runs. Stopping it then leaves a port that was
            // free on this machine and where nothing listens any more.
            nowhere.port = gone.simulator.port();
            gone.simulator.stop();
            SignInDialog dialog(nowhere, {}, *desktop_);
            QSignalSpy checked(&dialog, &SignInDialog::checkFinished);
            dialog.findChild<QLineEdit*>(QStringLiteral("passwordBox"))->setText(QStringLiteral("x"));
            dialog.signIn();
            // A failed connection is reported through checkFinished too, just as an answer from
            // the service is.
            QVERIFY(checked.wait(patience));
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("signInAnswer"))->text(),
                     qs("服务器无响应，请检查服务器和端口"));
        }
        service_->simulator.setBehaviour({.delay = 1h});
        // The settings already name the server and the account, so the password is the one field
        // left to fill in.
        SignInDialog dialog(settings, {}, *desktop_);
        QSignalSpy checked(&dialog, &SignInDialog::checkFinished);
        dialog.findChild<QLineEdit*>(QStringLiteral("passwordBox"))
            ->setText(QString::fromUtf8(goods::test::kAccountPasswordUtf8));
        dialog.signIn();
        // The dialog's own event loop keeps running while the check hangs.
        QVERIFY(QTest::qWaitFor([&] { return !service_->simulator.requests().empty(); }, patience));
        QVERIFY(dialog.isChecking());
        dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isChecking());
        QVERIFY(dialog.password().empty());
        // Delivers whatever is still queued, so that a checkFinished sent by the cancelled check
        // would be counted by the line below.
        QCoreApplication::processEvents();
        QCOMPARE(checked.count(), 0);
        // Leaving the scope destroys the dialog while the request still hangs: it must not wait for it.
    }

    void aWrongPasswordStopsTheRunAndSwitchAccountSignsInAgain() {
        ClientWindow& window = openSignedInAs(service_->clientWithPassword("wrong"));
        pasteAndWait(window, link("701") + "\r\n" + link("702") + "\r\n" + link("703"));
        QSignalSpy ended(&window, &ClientWindow::runEnded);
        window.startRun();
        QVERIFY(ended.wait(patience));
        // The refusal stands in the first row and the others stay empty: the same password would
        // be refused for each of them, so the run ends after one request.
        QCOMPARE(column(window.links(), kStatusColumn), (std::vector<std::string>{gbk("账号或密码错误"), "", ""}));
        QCOMPARE(service_->simulator.requests().size(), std::size_t{1});
        QCOMPARE(desktop_->notices, (std::vector<std::string>{gbk("账号或密码错误，已停止工作，请切换账号")}));
        QVERIFY(control<QPushButton>(window, "startButton")->isEnabled());

        // "切换账号" sits in the list's menu and opens the sign-in; the right password signs in.
        bool checkedInDialog = false;
        // whenShown does not fit here, because it closes the dialog right after its check, before
        // the service could answer. This slot starts the sign-in and leaves the closing to the
        // answer.
        connect(&window, &ClientWindow::signInShown, this, [&](QWidget* shown) {
            auto* dialog = qobject_cast<SignInDialog*>(shown);
            QVERIFY(dialog != nullptr);
            // Whatever the check says, the dialog goes: a refused one would otherwise stay open.
            connect(dialog, &SignInDialog::checkFinished, dialog, [&, dialog] {
                checkedInDialog = true;
                // After a successful check the dialog may already be hidden, and close() is then
                // left out.
                if (dialog->isVisible()) dialog->close();
            });
            // Puts the typing off until the dialog's event loop runs. Once that loop has started,
            // the answer can arrive and end it.
            QTimer::singleShot(0, dialog, [dialog] {
                dialog->findChild<QLineEdit*>(QStringLiteral("accountBox"))->setText(qs("店铺 张三"));
                dialog->findChild<QLineEdit*>(QStringLiteral("passwordBox"))
                    ->setText(QString::fromUtf8(goods::test::kAccountPasswordUtf8));
                dialog->signIn();
            });
        });
        // Returns when the dialog has closed. The wrong client is replaced by then, and the links
        // pasted before are still in the list.
        window.switchAccount();
        QVERIFY(checkedInDialog);
        QCOMPARE(window.currentClient().accountName(), gbk("店铺 张三"));

        window.startRun();
        QVERIFY(ended.wait(patience));
        // startRun takes all rows from the beginning, also the one that held the refusal, whose
        // text is overwritten.
        QCOMPARE(column(window.links(), kStatusColumn),
                 (std::vector<std::string>{gbk("提交成功 701"), gbk("提交成功 702"), gbk("提交成功 703")}));
        QCOMPARE(service_->simulator.submissions().size(), std::size_t{3});
        // Still the one notice from the refused run: neither the sign-in nor the good run adds
        // another.
        QCOMPARE(desktop_->notices.size(), std::size_t{1});
    }

    void settingsDialogSavesWhatTheCommandsRead() {
        TemporaryFolder folder;
        const fs::path settingsFile = folder.path() / "settings.ini";
        const EnvironmentLookup environment = [&](const char* name) -> std::optional<std::string> {
            if (std::string(name) == "LINKCLIENT_SETTINGS") return settingsFile.string();
            return std::nullopt;
        };
        ClientSettings start;
        // A host that can be accepted leaves the port as the one thing wrong in the first save.
        start.host = "old.example";
        SettingsDialog dialog(start, environment, *desktop_);
        // Above 65535, so save() refuses with a notice, writes nothing and leaves the dialog open
        // to correct the number.
        dialog.findChild<QLineEdit*>(QStringLiteral("portBox"))->setText(QStringLiteral("70000"));
        dialog.save();
        QCOMPARE(desktop_->notices, (std::vector<std::string>{gbk("端口无效（1 到 65535）")}));
        QVERIFY(!fs::exists(settingsFile));

        dialog.findChild<QLineEdit*>(QStringLiteral("hostBox"))->setText(QStringLiteral("service.example"));
        dialog.findChild<QLineEdit*>(QStringLiteral("portBox"))->setText(QStringLiteral("6000"));
        dialog.findChild<QLineEdit*>(QStringLiteral("linkPrefixBox"))->setText(QStringLiteral("https://shop.example"));
        dialog.save();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        SettingsProblems problems;
        // Read back through the same environment, so the loader opens the very file that the
        // dialog wrote. Names and format must agree on both sides, or a value is missing here or a
        // problem line appears.
        const ClientSettings loaded = loadClientSettings(environment, problems);
        QVERIFY(problems.lines.empty());
        QCOMPARE(loaded.host, std::string("service.example"));
        QCOMPARE(loaded.port, 6000);
        QCOMPARE(loaded.linkPrefix, std::string("https://shop.example"));
    }
};

}  // namespace goods::linkclient

// Builds the application object and runs the private slots as tests. The class with Q_OBJECT is
// defined in a .cpp, so its generated .moc has to be included after it, or the program does not
// link.
QTEST_MAIN(goods::linkclient::ClientWindowTest)
#include "client_window_test.moc"
