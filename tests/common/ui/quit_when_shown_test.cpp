// GOODS_QUIT_WHEN_SHOWN: asked for, a window ends the event loop with status 0 once it has
// painted; otherwise nothing is arranged.

#include "common/ui/quit_when_shown.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace goods::ui {

namespace {
// The timeout is far beyond a normal paint, so a slow machine does not fail the test.
constexpr int patience = 60000;  // ms; only a window that never ends the loop waits this long
}

class QuitWhenShownTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, so a value set by one row
    // cannot reach the next, nor the "unset" row.
    void cleanup() { qunsetenv("GOODS_QUIT_WHEN_SHOWN"); }

    void onlyTheValueOneAsksForIt_data() {
        QTest::addColumn<QByteArray>("value");  // empty: unset
        QTest::newRow("unset") << QByteArray();
        QTest::newRow("0") << QByteArray("0");
        QTest::newRow("yes") << QByteArray("yes");
    }
    void onlyTheValueOneAsksForIt() {
        QFETCH(QByteArray, value);
        if (!value.isEmpty()) qputenv("GOODS_QUIT_WHEN_SHOWN", value);
        QWidget window;
        // A helper object parented to the window would raise this count, so comparing it
        // afterwards shows that a refused request leaves nothing behind.
        const int children = static_cast<int>(window.children().size());
        QVERIFY(!quitWhenShownIfAsked(window));
        QCOMPARE(static_cast<int>(window.children().size()), children);
    }

    void aWindowAskedEndsTheLoopWithZeroOnceShown() {
        qputenv("GOODS_QUIT_WHEN_SHOWN", "1");
        QWidget window;
        window.resize(200, 100);
        QVERIFY(quitWhenShownIfAsked(window));
        bool painted = false;
        struct PaintWatch : QObject {
            bool& painted;
            explicit PaintWatch(bool& seen) : painted(seen) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) painted = true;
                // Returning false lets the paint event go on to the window; the watch merely notes
                // it.
                return false;
            }
        } watch(painted);
        window.installEventFilter(&watch);

        QEventLoop loop;
        // Exit status 1 turns a loop that is never ended into a failed comparison with 0 instead
        // of a hanging test.
        QTimer::singleShot(patience, &loop, [&] { loop.exit(1); });
        window.show();
        QCOMPARE(loop.exec(), 0);
        QVERIFY(painted);
    }
};

}  // namespace goods::ui

QTEST_MAIN(goods::ui::QuitWhenShownTest)
#include "quit_when_shown_test.moc"
