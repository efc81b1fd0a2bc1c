// The timed notice box: its result for each way it closes, its defaults, its owner, and notices
// raised from worker threads.

#include "common/ui/notice_box.h"
#include "common/encoding.h"
#include "common/ui/qt_text.h"
#include "common/ui/translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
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
    // The timer has no parent and frees itself once it has found a notice, so the caller keeps
    // nothing. Call this before NoticeBox: that call blocks, and the ticks arrive from the event
    // loop that runs while the box is up.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        // Stopping before act keeps a further tick from handing the box over twice, should act let
        // events run. deleteLater only queues the deletion, so the lambda and the act it holds
        // stay alive through the call below.
        poll->deleteLater();
        poll->stop();
        act(*box);
    });
    poll->start();
}

}  // namespace

enum class NoticeClose { TimeOut, Click, Escape };

}  // namespace goods::ui

// addColumn and QFETCH carry values through QMetaType, which has to know this enum. The macro
// specialises a Qt template, so goods::ui is closed before it and opened again after it.
Q_DECLARE_METATYPE(goods::ui::NoticeClose)

namespace goods::ui {
using Close = NoticeClose;

// QTest runs the private slots one by one and feeds a slot from the rows of its _data partner. The
// notice tests arm whenNoticeShows, block in NoticeBox, and afterwards compare what the callback
// stored, because a failed QCOMPARE inside the callback would return from the lambda alone.
class NoticeBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // scripts/install-deps installs the file; a machine without it must not pass for Chinese.
        QVERIFY2(loadQtTranslations(), qPrintable(QStringLiteral("no qtbase_zh_CN.qm in ") +
                                                  qtTranslationFolders().join(QStringLiteral(", "))));
    }

    void standardButtonsSpeakChinese() {
        QStringList texts;
        whenNoticeShows([&](QMessageBox& box) {
            texts = {box.button(QMessageBox::Ok)->text(), box.button(QMessageBox::Cancel)->text()};
            box.button(QMessageBox::Ok)->click();
        });
        QCOMPARE(NoticeBox("x", noticeStyle::okCancel, std::nullopt, nullptr, 60000), noticeResult::ok);
        QCOMPARE(texts, (QStringList{QString::fromUtf8("确定"), QString::fromUtf8("取消")}));

        QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Close);
        // A translated label may carry a shortcut, as in 是(&Y). Dropping the ampersand and keeping
        // one character leaves 是 whatever the shortcut letter is.
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')).left(1),
                 QString::fromUtf8("是"));
        QCOMPARE(buttons.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')).left(1),
                 QString::fromUtf8("否"));
        QCOMPARE(buttons.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')).left(2),
                 QString::fromUtf8("关闭"));
        // Loaded once: a second call finds it.
        QVERIFY(loadQtTranslations());
        QCOMPARE(qtTranslationFolders().size(), 2);
        QVERIFY(qtTranslationFolders().last().endsWith(QStringLiteral("/translations")));
    }

    void theCaptionShowsWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");  // empty: the default "友情提醒"
        // The rows set the text's width against the caption's: little text with the four-character
        // default, little text with a caption much wider than it, and text that is wide by itself.
        QTest::addRow("short text") << QString::fromUtf8("好") << QString();
        QTest::addRow("short text, long caption")
            << QString::fromUtf8("好") << QString::fromUtf8("转换完成将自动保存在软件同个文件夹里面");
        QTest::addRow("long text") << QString::fromUtf8("转换完成将自动保存在软件同个文件夹[转换成功目录]里面")
                                   << QString();
    }
    void theCaptionShowsWhole() {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        int width = 0;
        int needed = 0;
        QString shownCaption;
        QString labelText;
        whenNoticeShows([&](QMessageBox& box) {
            width = box.width();
            shownCaption = box.windowTitle();
            needed = widthForCaption(shownCaption, &box);
            // The caption as the style draws a title bar of the box's width.
            QStyleOptionTitleBar option;
            option.initFrom(&box);
            option.titleBarFlags =
                Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            option.rect = QRect(0, 0, width, box.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &box));
            // The label is what the style leaves of the title bar beside its other parts.
            // elidedText gives the caption back unchanged if it fits there and shortens it with an
            // ellipsis if not, so the comparison with shownCaption below tells whether it was cut.
            const QRect label =
                box.style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, &box);
            labelText = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                            .elidedText(shownCaption, Qt::ElideRight, label.width());
            box.button(QMessageBox::Ok)->click();
        });
        const std::optional<std::string> given =
            caption.isEmpty() ? std::nullopt : std::optional<std::string>(qStringToLocal(caption));
        QCOMPARE(NoticeBox(qStringToLocal(text), noticeStyle::ok, given, nullptr, 60000), noticeResult::ok);
        QCOMPARE(shownCaption, caption.isEmpty() ? QString::fromUtf8("友情提醒") : caption);
        QCOMPARE(labelText, shownCaption);
        // Room beside the caption for a Windows title bar's icon (16) and close button (46).
        const int captionWidth =
            QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(shownCaption);
        // With a caption 80 pixels wide, needed has to reach 80 + 16 + 46 = 142. The next check
        // then ties the real box to that figure.
        QVERIFY2(needed >= captionWidth + 16 + 46, qPrintable(QString::number(needed)));
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    void resultTellsHowItClosed_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<Close>("close");
        QTest::addColumn<int>("button");  // QMessageBox::StandardButton clicked
        QTest::addColumn<int>("result");
        // Results appear partly as names and partly as numbers, which pins the values too:
        // timedOut and 31999, ok and 0, cancel and 1 occur in both forms. Rows that click nothing
        // pass 0 as the button.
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
        // The time-out rows arm no callback, so the box's own timer has to end them.
        if (close != Close::TimeOut) {
            whenNoticeShows([&](QMessageBox& box) {
                if (close == Close::Escape) {
                    QTest::keyClick(&box, Qt::Key_Escape);
                } else {
                    QAbstractButton* pressed = box.button(static_cast<QMessageBox::StandardButton>(button));
                    // A null button means the style did not offer it. The check leaves just the
                    // lambda; the box then stays until its time-out, and the comparison of the
                    // result fails as well.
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
        // Starts at a value the box must not have, so that the NoIcon checked below really came
        // from the box.
        QMessageBox::Icon icon = QMessageBox::Warning;
        whenNoticeShows([&](QMessageBox& box) {
            caption = box.windowTitle();
            text = box.text();
            owner = box.parentWidget();
            icon = box.icon();
            buttons = static_cast<int>(box.buttons().size());
            // The time-out timer is looked up by its object name. If it is not found, interval
            // stays 0 and the comparison with defaultNoticeTimeoutMs fails.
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
        // Both windows are visible, so getting second back shows that the given owner is used. The
        // style names an icon and no button, and the callback still finds an OK button to click.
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
        // Atomic because the worker writes them while this thread polls. The worker stores result
        // before workerDone, so once workerDone is seen the result is in place; -2 marks a result
        // that was not written.
        std::atomic<bool> workerDone{false};
        std::atomic<int> result{-2};
        QThread* boxThread = nullptr;
        // This callback clicks nothing: the box ends by its 300 ms time-out. boxThread needs no
        // lock, as the polling timer belongs to this thread and runs the callback here.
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
        // The macro handles events while it waits, and the worker's box depends on that to show.
        // The 30 seconds are an upper limit; the wait ends soon after the worker is done.
        QTRY_VERIFY_WITH_TIMEOUT(workerDone.load(), 30000);
        worker.join();
        QCOMPARE(result.load(), noticeResult::timedOut);
        QCOMPARE(boxThread, QThread::currentThread());
        QVERIFY(ticks > 0);
    }
};

}  // namespace goods::ui

// Supplies a main that creates the QApplication widgets need and runs the slots. The moc output is
// included below because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(goods::ui::NoticeBoxTest)
#include "notice_box_test.moc"
