/*
 * Puts a window's requests to the user and the system through Qt. The base class already
 * implements the plain message and the clipboard; SystemDesktop adds notices, questions, the
 * folder browser and opening paths. Text crosses the interface in the local encoding and is
 * converted to QString only at the Qt call.
 */
#include "common/ui/desktop.h"

#include "common/ui/notice_box.h"
#include "common/ui/qt_text.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

namespace goods::ui {
namespace {

class SystemDesktop final : public Desktop {
public:
    int notice(const std::string& text) override { return NoticeBox(text); }

    bool confirm(QWidget* owner, const std::string& text, const std::string& caption) override {
        CaptionedMessageBox box(QMessageBox::Question, localToQString(caption), localToQString(text),
                                QMessageBox::Ok | QMessageBox::Cancel, owner);
        box.setDefaultButton(QMessageBox::Ok);
        // Closing the box without a choice counts as Cancel, so it gives false.
        return box.exec() == QMessageBox::Ok;
    }

    std::optional<std::filesystem::path> chooseFolder(QWidget* owner, const std::string& title) override {
        const QString folder = QFileDialog::getExistingDirectory(owner, localToQString(title));
        // Qt reports a cancelled dialog as an empty string.
        if (folder.isEmpty()) return std::nullopt;
        return pathFromQString(folder);
    }

    bool openPath(const std::filesystem::path& path) override {
        // Building the URL from a local path keeps characters such as # or % part of the file
        // name.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(pathToQString(path)));
    }
};

}  // namespace

void Desktop::message(QWidget* owner, const std::string& text, const std::string& caption) {
    CaptionedMessageBox box(QMessageBox::Information, localToQString(caption), localToQString(text), QMessageBox::Ok,
                            owner);
    box.exec();
}

Desktop::ClipboardReading Desktop::readClipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // A QString is shared, not copied, until it changes: taking it costs the window nothing.
    QString text = clipboard == nullptr ? QString() : clipboard->text();
    // The function owns its text, so later clipboard changes do not affect it.
    return [text = std::move(text)] { return qStringToLocal(text); };
}

void Desktop::setClipboardText(const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(localToQString(text));
}

Desktop& systemDesktop() {
    // Made on the first call and shared by all callers.
    static SystemDesktop desktop;
    return desktop;
}

}  // namespace goods::ui
