/*
 * Shows timed message boxes from whichever thread asks and turns the way they closed into a result
 * number. NoticeBox runs the box directly on the window thread; a worker goes through the shared
 * WindowCalls and waits for its answer. That channel is opened by a startup hook and closed once
 * at shutdown, after which workers get notShown. Boxes are CaptionedMessageBox, which widens
 * itself whenever Qt has sized it again, so that the caption fits.
 */
#include "common/ui/notice_box.h"

#include "common/encoding.h"
#include "common/ui/qt_text.h"
#include "common/ui/window_calls.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace goods::ui {
namespace {

// A title bar's parts besides its caption on the desktops the programs are used on (Windows at
// 96 dpi, in logical pixels): margin and window icon (32), the close button (46) and the gap
// before it (18).
constexpr int titleBarExtras = 96;

// Carries notices from workers to the window thread. Made when the application object is made,
// closed when its event loop ends or it goes away, so that no worker waits for a box that can no
// longer be shown.
struct NoticeHost {
    // Guards the pointer only; calls made through it run without the lock.
    std::mutex mutex;
    std::shared_ptr<WindowCalls> calls;
};

NoticeHost& noticeHost() {
    static NoticeHost host;
    return host;
}

// Hands out a shared reference, so a worker's WindowCalls stays alive even if the host lets go of
// it meanwhile. With release the host is emptied under the same lock, so only one caller can
// receive the object to close.
std::shared_ptr<WindowCalls> takeNoticeCalls(bool release) {
    NoticeHost& host = noticeHost();
    const std::lock_guard lock(host.mutex);
    return release ? std::exchange(host.calls, nullptr) : host.calls;
}

void closeNoticeCalls() {
    // Both shutdown signals may arrive; the second finds the host empty and does nothing. The lock
    // is already released when close() runs, so a worker asking for the channel is not held up by
    // it.
    if (const std::shared_ptr<WindowCalls> calls = takeNoticeCalls(true)) calls->close();
}

void openNoticeHost() {
    QCoreApplication* app = QCoreApplication::instance();
    // As a child of the application, the relay is destroyed with it, which covers an application
    // that goes away without its event loop ending normally.
    auto* relay = new QObject(app);
    {
        NoticeHost& host = noticeHost();
        const std::lock_guard lock(host.mutex);
        host.calls = std::make_shared<WindowCalls>(*relay);
    }
    QObject::connect(app, &QCoreApplication::aboutToQuit, relay, [] { closeNoticeCalls(); });
    QObject::connect(relay, &QObject::destroyed, [] { closeNoticeCalls(); });
}
// Qt runs this from the application object's constructor, so instance() is already set there.
Q_COREAPP_STARTUP_FUNCTION(openNoticeHost)

QMessageBox::Icon iconFor(int style) {
    // Only the icon bits count here: style 0x24 gives 0x20, a question icon, while its low bits,
    // 0x4, choose Yes and No in buttonsFor.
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
    // An unlisted value such as 0x6 falls back to a single OK button.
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
    // A console application has an instance but cannot show widgets.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return noticeResult::notShown;
    CaptionedMessageBox box(owner != nullptr ? owner : frontWindow());
    box.setWindowTitle(localToQString(caption));
    box.setText(localToQString(text));
    box.setIcon(iconFor(style));
    // Pairs each button Qt creates with its result, because the box reports the clicked button by
    // pointer.
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const NoticeButton& button : buttonsFor(style))
        results.emplace_back(box.addButton(button.button), button.result);

    bool timedOut = false;
    if (timeoutMs > 0) {
        // Owned by the box, so it cannot fire after the box is gone.
        auto* timer = new QTimer(&box);
        timer->setObjectName(QStringLiteral("noticeTimer"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &box, [&] {
            // The flag tells a time-out from a user's closing, as the dialog code alone would not.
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

int widthForCaption(const QString& caption, const QWidget* box) {
    // The font Qt gives title bars; on Windows the system's caption font.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int captionWidth = metrics.horizontalAdvance(caption);

    // What the style itself draws around a caption: a wide title bar less its label.
    const QStyle* style = box != nullptr ? box->style() : QApplication::style();
    QStyleOptionTitleBar option;
    option.titleBarFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // The bar is far wider than its parts, so the width left beside the label is what the style
    // takes. A label of 4020 leaves 76, and titleBarExtras, 96, wins; a caption of 120 then needs
    // 216.
    option.rect = QRect(0, 0, 4096, style->pixelMetric(QStyle::PM_TitleBarHeight, &option, box));
    const int styleExtras = option.rect.width() -
                            style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, box).width();

    int needed = captionWidth + std::max(titleBarExtras, styleExtras);
    const QScreen* screen = box != nullptr ? box->screen() : QGuiApplication::primaryScreen();
    // A longer caption is still cut short, but the box does not outgrow the screen.
    if (screen != nullptr) needed = std::min(needed, screen->availableGeometry().width());
    return needed;
}

bool CaptionedMessageBox::event(QEvent* event) {
    // The base class goes first; widening before it would be undone by its own sizing.
    const bool handled = QMessageBox::event(event);
    // QMessageBox fixes its size on each of these; widen it again afterwards.
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::LayoutRequest:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::WindowTitleChange:
            widenForCaption();
            break;
        default:
            break;
    }
    return handled;
}

void CaptionedMessageBox::widenForCaption() {
    if (!isVisible()) return;
    const int needed = widthForCaption(windowTitle(), this);
    // Leaves a box alone that its text already made wide enough, and ends the matter when resizing
    // brings another layout request.
    if (width() >= needed) return;
    const QLayout* boxLayout = layout();
    // Text may wrap into fewer lines at the new width, so the height is worked out again for it.
    const int newHeight =
        boxLayout != nullptr && boxLayout->hasHeightForWidth() ? boxLayout->totalHeightForWidth(needed) : height();
    setFixedSize(needed, std::max(newHeight, minimumHeight()));
}

std::string defaultNoticeCaption() { return utf8ToLocal("友情提醒"); }

QWidget* frontWindow() {
    // Leaves out popups, tool tips and windows that have a parent, none of which should own a
    // notice.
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
    // An empty caption passed on purpose stays empty; only a missing one takes the default.
    const std::string shownCaption = caption ? *caption : defaultNoticeCaption();
    if (QThread::currentThread() == app->thread()) return showNotice(text, style, shownCaption, owner, timeoutMs);

    const std::shared_ptr<WindowCalls> calls = takeNoticeCalls(false);
    if (!calls) return noticeResult::notShown;
    // Stays notShown if the channel closes before the box was run. The lambda refers to this
    // frame's variables, so it must not run after call() has returned.
    int result = noticeResult::notShown;
    calls->call([&] { result = showNotice(text, style, shownCaption, owner, timeoutMs); });
    return result;
}

}  // namespace goods::ui
