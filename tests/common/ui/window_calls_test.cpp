// Worker-to-window calls: they run on the window thread while the worker waits, and closing them
// releases a waiting worker even when the window thread never returns to its event loop.

#include "common/ui/window_calls.h"
#include "tests/support/thread_gate.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

namespace goods::ui {

class WindowCallsTest : public QObject {
    Q_OBJECT

private slots:
    void aWorkersCallRunsOnTheWindowThreadWhileItWaits() {
        QObject receiver;
        WindowCalls calls(receiver);
        QThread* ranOn = nullptr;
        std::atomic<bool> returned{false};
        bool ran = false;
        int value = 0;
        std::thread worker([&] {
            ran = calls.call([&] {
                ranOn = QThread::currentThread();
                value = 42;
            });
            returned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(returned.load(), 30000);
        worker.join();
        QVERIFY(ran);
        QCOMPARE(value, 42);
        QCOMPARE(ranOn, QThread::currentThread());
    }

    void aCallOnTheWindowThreadRunsAtOnce() {
        QObject receiver;
        WindowCalls calls(receiver);
        int value = 0;
        QVERIFY(calls.call([&] { value = 7; }));
        QCOMPARE(value, 7);
    }

    void closingReleasesAWaitingWorkerWithoutRunningItsCall() {
        QObject receiver;
        WindowCalls calls(receiver);
        std::atomic<bool> ran{false};
        std::atomic<int> result{-1};
        std::thread worker([&] { result = calls.call([&] { ran = true; }) ? 1 : 0; });
        // This thread does not return to its event loop: the worker's call cannot run, as when the
        // window thread is joining the worker while the window goes. It closes once the worker is
        // inside its call, whether or not the call is queued yet: both must release the worker.
        const bool entered = test::becomesTrue([&] { return calls.workersInCall() == 1; });
        calls.close();
        worker.join();
        QVERIFY(entered);
        QCOMPARE(result.load(), 0);
        QVERIFY(!ran.load());
        // Later calls fail at once, from any thread, and never run.
        QVERIFY(!calls.call([&] { ran = true; }));
        std::thread late([&] { result = calls.call([&] { ran = true; }) ? 1 : 0; });
        late.join();
        QCOMPARE(result.load(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!ran.load());
    }

    void closingFromInsideACallDoesNotWaitForThatCall() {
        QObject receiver;
        WindowCalls calls(receiver);
        std::atomic<bool> returned{false};
        bool result = false;
        std::thread worker([&] {
            // As when the window is closed from a nested event loop that a worker's call runs.
            result = calls.call([&] { calls.close(); });
            returned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(returned.load(), 30000);
        worker.join();
        QVERIFY(result);
        QVERIFY(calls.isClosed());
    }

    void aPostedCallRunsLaterOnTheWindowThreadUnlessClosedFirst() {
        QObject receiver;
        WindowCalls calls(receiver);
        QThread* ranOn = nullptr;
        int runs = 0;
        bool posted = false;
        // The worker returns while this thread has not yet been back to its event loop: nothing
        // waits for the operation.
        std::thread worker([&] {
            posted = calls.post([&] {
                ranOn = QThread::currentThread();
                ++runs;
            });
        });
        worker.join();
        QVERIFY(posted);
        QCOMPARE(runs, 0);
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 30000);
        QCOMPARE(ranOn, QThread::currentThread());

        // Still queued at the close: withdrawn unrun; after the close: refused.
        std::thread queued([&] { posted = calls.post([&] { ++runs; }); });
        queued.join();
        QVERIFY(posted);
        calls.close();
        QVERIFY(!calls.post([&] { ++runs; }));
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void manyWorkersAgainstAClose() {
        // Workers calling in a loop while the window thread closes: every worker ends.
        QObject receiver;
        auto calls = std::make_unique<WindowCalls>(receiver);
        std::atomic<int> served{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i) {
            workers.emplace_back([&] {
                while (calls->call([&] { ++served; })) {
                }
            });
        }
        QTRY_VERIFY_WITH_TIMEOUT(served.load() > 100, 30000);
        calls->close();
        for (std::thread& worker : workers) worker.join();
        const int atClose = served.load();
        QCoreApplication::processEvents();
        QCOMPARE(served.load(), atClose);
    }
};

}  // namespace goods::ui

QTEST_MAIN(goods::ui::WindowCallsTest)
#include "window_calls_test.moc"
