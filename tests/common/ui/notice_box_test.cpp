// The timed notice box: its result for each way it closes, its defaults, its owner, and notices
// raised from worker threads.

#include "common/ui/notice_box.h"
#include "common/encoding.h"
#include "common/ui/qt_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace goods::ui {
namespace {

// Waits (on the window thread, from a timer) for the notice to show, then hands it to act.
void whenNoticeShows(std::function<void(QMessageBox&)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        poll->deleteLater();
        poll->stop();
        act(*box);
    });
    poll->start();
}

}  // namespace

enum class NoticeClose { TimeOut, Click, Escape };

}  // namespace goods::ui

Q_DECLARE_METATYPE(goods::ui::NoticeClose)

namespace goods::ui {
using Close = NoticeClose;

class NoticeBoxTest : public QObject {
    Q_OBJECT

private slots:
    void resultTellsHowItClosed_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<Close>("close");
        QTest::addColumn<int>("button");  // QMessageBox::StandardButton clicked
        QTest::addColumn<int>("result");
        QTest::addRow("time-out") << noticeStyle::ok << Close::TimeOut << 0 << noticeResult::timedOut;
        QTest::addRow("time-out with two buttons") << noticeStyle::okCancel << Close::TimeOut << 0 << 31999;
        QTest::addRow("OK") << noticeStyle::ok << Close::Click << int(QMessageBox::Ok) << 0;
        QTest::addRow("Escape on OK alone") << noticeStyle::ok << Close::Escape << 0 << noticeResult::ok;
        QTest::addRow("Cancel") << noticeStyle::okCancel << Close::Click << int(QMessageBox::Cancel) << 1;
        QTest::addRow("Escape on OK/Cancel") << noticeStyle::okCancel << Close::Escape << 0 << noticeResult::cancel;
        QTest::addRow("Abort") << noticeStyle::abortRetryIgnore << Close::Click << int(QMessageBox::Abort) << 2;
        QTest::addRow("Retry") << noticeStyle::retryCancel << Close::Click << int(QMessageBox::Retry) << 3;
        QTest::addRow("Ignore") << noticeStyle::abortRetryIgnore << Close::Click << int(QMessageBox::Ignore) << 4;
        QTest::addRow("Yes") << noticeStyle::yesNoCancel << Close::Click << int(QMessageBox::Yes) << 5;
        QTest::addRow("No") << noticeStyle::yesNo << Close::Click << int(QMessageBox::No) << 6;
    }
    void resultTellsHowItClosed() {
        QFETCH(int, style);
        QFETCH(Close, close);
        QFETCH(int, button);
        QFETCH(int, result);
        if (close != Close::TimeOut) {
            whenNoticeShows([&](QMessageBox& box) {
                if (close == Close::Escape) {
                    QTest::keyClick(&box, Qt::Key_Escape);
                } else {
                    QAbstractButton* pressed = box.button(static_cast<QMessageBox::StandardButton>(button));
                    QVERIFY(pressed != nullptr);
                    pressed->click();
                }
            });
        }
        // A long time-out for the clicks, so that only the click can close the box.
        const int timeout = close == Close::TimeOut ? 50 : 60000;
        QCOMPARE(NoticeBox(utf8ToLocal("提示"), style, std::nullopt, nullptr, timeout), result);
    }

    void defaultsAreTheCaptionTheFrontWindowAndFiveSeconds() {
        QWidget front;
        front.setWindowTitle(QStringLiteral("front"));
        front.show();
        QVERIFY(QTest::qWaitForWindowExposed(&front));
        QWidget hidden;

        QString caption, text;
        QWidget* owner = nullptr;
        int interval = 0;
        int buttons = 0;
        QMessageBox::Icon icon = QMessageBox::Warning;
        whenNoticeShows([&](QMessageBox& box) {
            caption = box.windowTitle();
            text = box.text();
            owner = box.parentWidget();
            icon = box.icon();
            buttons = static_cast<int>(box.buttons().size());
            if (auto* timer = box.findChild<QTimer*>(QStringLiteral("noticeTimer"))) interval = timer->interval();
            box.button(QMessageBox::Ok)->click();
        });
        QCOMPARE(NoticeBox(utf8ToLocal("转换完成会自动弹出保存的文件夹")), noticeResult::ok);
        QCOMPARE(caption, QString::fromUtf8("友情提醒"));
        QCOMPARE(text, QString::fromUtf8("转换完成会自动弹出保存的文件夹"));
        QCOMPARE(owner, &front);
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, 1);
        QCOMPARE(interval, defaultNoticeTimeoutMs);
        QCOMPARE(defaultNoticeTimeoutMs, 5000);
    }

    void givenCaptionOwnerAndIconAreUsed() {
        QWidget first, second;
        first.show();
        second.show();
        QString caption;
        QWidget* owner = nullptr;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenNoticeShows([&](QMessageBox& box) {
            caption = box.windowTitle();
            owner = box.parentWidget();
            icon = box.icon();
            box.button(QMessageBox::Ok)->click();
        });
        QCOMPARE(NoticeBox("x", noticeStyle::iconWarning, utf8ToLocal("信息："), &second, 60000), noticeResult::ok);
        QCOMPARE(caption, QString::fromUtf8("信息："));
        QCOMPARE(owner, &second);
        QCOMPARE(icon, QMessageBox::Warning);
    }

    void withoutAVisibleWindowThereIsNoOwner() {
        QWidget hidden;
        QWidget* owner = &hidden;
        whenNoticeShows([&](QMessageBox& box) {
            owner = box.parentWidget();
            box.button(QMessageBox::Ok)->click();
        });
        QCOMPARE(NoticeBox("x"), noticeResult::ok);
        QCOMPARE(owner, nullptr);
        QCOMPARE(frontWindow(), nullptr);
    }

    void fromAWorkerTheBoxShowsOnTheWindowThreadWhileTheWorkerWaits() {
        std::atomic<bool> workerDone{false};
        std::atomic<int> result{-2};
        QThread* boxThread = nullptr;
        whenNoticeShows([&](QMessageBox& box) { boxThread = box.thread(); });
        std::thread worker([&] {
            result = NoticeBox("from a worker", noticeStyle::ok, std::nullopt, nullptr, 300);
            workerDone = true;
        });
        // The window thread keeps handling its events while the worker waits for the box.
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(10);
        QTRY_VERIFY_WITH_TIMEOUT(workerDone.load(), 30000);
        worker.join();
        QCOMPARE(result.load(), noticeResult::timedOut);
        QCOMPARE(boxThread, QThread::currentThread());
        QVERIFY(ticks > 0);
    }
};

}  // namespace goods::ui

QTEST_MAIN(goods::ui::NoticeBoxTest)
#include "notice_box_test.moc"
