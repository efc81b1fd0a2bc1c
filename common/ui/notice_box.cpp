#include "common/ui/notice_box.h"

#include "common/encoding.h"
#include "common/ui/qt_text.h"
#include "common/ui/window_calls.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace goods::ui {
namespace {

// Carries notices from workers to the window thread. Made when the application object is made,
// closed when its event loop ends or it goes away, so that no worker waits for a box that can no
// longer be shown.
struct NoticeHost {
    std::mutex mutex;
    std::shared_ptr<WindowCalls> calls;
};

NoticeHost& noticeHost() {
    static NoticeHost host;
    return host;
}

std::shared_ptr<WindowCalls> takeNoticeCalls(bool release) {
    NoticeHost& host = noticeHost();
    const std::lock_guard lock(host.mutex);
    return release ? std::exchange(host.calls, nullptr) : host.calls;
}

void closeNoticeCalls() {
    if (const std::shared_ptr<WindowCalls> calls = takeNoticeCalls(true)) calls->close();
}

void openNoticeHost() {
    QCoreApplication* app = QCoreApplication::instance();
    auto* relay = new QObject(app);
    {
        NoticeHost& host = noticeHost();
        const std::lock_guard lock(host.mutex);
        host.calls = std::make_shared<WindowCalls>(*relay);
    }
    QObject::connect(app, &QCoreApplication::aboutToQuit, relay, [] { closeNoticeCalls(); });
    QObject::connect(relay, &QObject::destroyed, [] { closeNoticeCalls(); });
}
Q_COREAPP_STARTUP_FUNCTION(openNoticeHost)

QMessageBox::Icon iconFor(int style) {
    switch (style & 0xF0) {
        case noticeStyle::iconError:
            return QMessageBox::Critical;
        case noticeStyle::iconQuestion:
            return QMessageBox::Question;
        case noticeStyle::iconWarning:
            return QMessageBox::Warning;
        case noticeStyle::iconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct NoticeButton {
    QMessageBox::StandardButton button;
    int result;
};

std::vector<NoticeButton> buttonsFor(int style) {
    using B = QMessageBox;
    switch (style & 0x0F) {
        case noticeStyle::okCancel:
            return {{B::Ok, noticeResult::ok}, {B::Cancel, noticeResult::cancel}};
        case noticeStyle::abortRetryIgnore:
            return {
                {B::Abort, noticeResult::abort}, {B::Retry, noticeResult::retry}, {B::Ignore, noticeResult::ignore}};
        case noticeStyle::yesNoCancel:
            return {{B::Yes, noticeResult::yes}, {B::No, noticeResult::no}, {B::Cancel, noticeResult::cancel}};
        case noticeStyle::yesNo:
            return {{B::Yes, noticeResult::yes}, {B::No, noticeResult::no}};
        case noticeStyle::retryCancel:
            return {{B::Retry, noticeResult::retry}, {B::Cancel, noticeResult::cancel}};
        default:
            return {{B::Ok, noticeResult::ok}};
    }
}

int showNotice(const std::string& text, int style, const std::string& caption, QWidget* owner, int timeoutMs) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return noticeResult::notShown;
    QMessageBox box(owner != nullptr ? owner : frontWindow());
    box.setWindowTitle(localToQString(caption));
    box.setText(localToQString(text));
    box.setIcon(iconFor(style));
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const NoticeButton& button : buttonsFor(style))
        results.emplace_back(box.addButton(button.button), button.result);

    bool timedOut = false;
    if (timeoutMs > 0) {
        auto* timer = new QTimer(&box);
        timer->setObjectName(QStringLiteral("noticeTimer"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &box, [&] {
            timedOut = true;
            box.done(QDialog::Rejected);
        });
        timer->start(timeoutMs);
    }
    box.exec();
    if (timedOut) return noticeResult::timedOut;
    for (const auto& [button, result] : results) {
        if (box.clickedButton() == button) return result;
    }
    return noticeResult::notShown;
}

}  // namespace

std::string defaultNoticeCaption() { return utf8ToLocal("友情提醒"); }

QWidget* frontWindow() {
    const auto usable = [](const QWidget* window) {
        return window != nullptr && window->isVisible() && window->parentWidget() == nullptr &&
               (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog);
    };
    if (QWidget* active = QApplication::activeWindow(); usable(active)) return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (usable(window)) return window;
    }
    return nullptr;
}

int NoticeBox(const std::string& text, int style, const std::optional<std::string>& caption, QWidget* owner,
              int timeoutMs) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return noticeResult::notShown;
    const std::string shownCaption = caption ? *caption : defaultNoticeCaption();
    if (QThread::currentThread() == app->thread()) return showNotice(text, style, shownCaption, owner, timeoutMs);

    const std::shared_ptr<WindowCalls> calls = takeNoticeCalls(false);
    if (!calls) return noticeResult::notShown;
    int result = noticeResult::notShown;
    calls->call([&] { result = showNotice(text, style, shownCaption, owner, timeoutMs); });
    return result;
}

}  // namespace goods::ui
