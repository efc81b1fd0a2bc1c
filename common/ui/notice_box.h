// The notice both programs show for things that need no answer: a message box over the program's
// front window that closes itself after five seconds.
#pragma once

#include <QMessageBox>

#include <optional>
#include <string>

class QString;
class QWidget;

namespace goods::ui {

// Style bits, with the values of the platform message box the programs were written against:
// the buttons in the low four bits, the icon above them.
namespace noticeStyle {
inline constexpr int ok = 0x0;
inline constexpr int okCancel = 0x1;
inline constexpr int abortRetryIgnore = 0x2;
inline constexpr int yesNoCancel = 0x3;
inline constexpr int yesNo = 0x4;
inline constexpr int retryCancel = 0x5;
inline constexpr int iconError = 0x10;
inline constexpr int iconQuestion = 0x20;
inline constexpr int iconWarning = 0x30;
inline constexpr int iconInformation = 0x40;
}  // namespace noticeStyle

// Results: the number of the button that closed the box minus 1, or the time-out.
namespace noticeResult {
inline constexpr int ok = 0;
inline constexpr int cancel = 1;
inline constexpr int abort = 2;
inline constexpr int retry = 3;
inline constexpr int ignore = 4;
inline constexpr int yes = 5;
inline constexpr int no = 6;
inline constexpr int timedOut = 31999;
// No box could be shown (no application, or it is shutting down) or it closed without an answer.
inline constexpr int notShown = -1;
}  // namespace noticeResult

inline constexpr int defaultNoticeTimeoutMs = 5000;

// "友情提醒", as GBK.
std::string defaultNoticeCaption();

// Shows text (GBK) with the style's buttons and icon, captioned caption (default "友情提醒"), owned
// by owner (default: frontWindow()), and closes it after timeoutMs milliseconds (none when 0 or
// less). Blocks the calling thread until the box closes. From a worker thread the box is shown on
// the window thread while the worker waits; the window thread stays free meanwhile, and a worker
// waiting when the application shuts down is released with notShown.
int NoticeBox(const std::string& text, int style = noticeStyle::ok,
              const std::optional<std::string>& caption = std::nullopt, QWidget* owner = nullptr,
              int timeoutMs = defaultNoticeTimeoutMs);

// The width a box needs for its caption to show whole in its title bar: the caption in the title
// bar's font, plus the window icon, the margins and the close button as the desktops the
// programs run on draw them (never less than what the style draws), at most the screen's width.
int widthForCaption(const QString& caption, const QWidget* box = nullptr);

// A message box at least widthForCaption() wide. Qt sizes a box by its text and leaves only a
// little room for the caption, so a short text got a caption cut to "…".
class CaptionedMessageBox final : public QMessageBox {
    Q_OBJECT

public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override;

private:
    void widenForCaption();
};

// The program's front window: the active window, else the first visible window without a parent;
// nullptr when no window of the program shows. Window thread only.
QWidget* frontWindow();

}  // namespace goods::ui
