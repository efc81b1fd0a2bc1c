// The main window's operations beyond its list, as the paste and the run use them. The window
// carries each call out on its own thread; the calls may come from worker threads. Texts are GBK.
#pragma once

#include <string>
#include <string_view>

namespace goods::linkclient {

class ClientWindowView {
public:
    virtual ~ClientWindowView() = default;
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(std::string_view text) = 0;
    // A message box with an OK button; returns once the user has closed it.
    virtual void showMessage(std::string_view caption, std::string_view text) = 0;
    // The self-closing notice ("友情提醒", gone after 5 s).
    virtual void showNotice(std::string_view text) = 0;
    virtual void enableStart(bool enabled) = 0;  // "开始工作"
    virtual void enableStop(bool enabled) = 0;   // "暂停工作"
    // The window's status line: the run's progress, what a paste added and skipped. It stays until
    // the next text replaces it; a view without one leaves it out.
    virtual void showStatus(std::string_view /*text*/) {}
};

}  // namespace goods::linkclient
