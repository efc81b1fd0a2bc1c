#include "common/ui/desktop.h"

#include "common/ui/notice_box.h"
#include "common/ui/qt_text.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QFileDialog>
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
        return box.exec() == QMessageBox::Ok;
    }

    std::optional<std::filesystem::path> chooseFolder(QWidget* owner, const std::string& title) override {
        const QString folder = QFileDialog::getExistingDirectory(owner, localToQString(title));
        if (folder.isEmpty()) return std::nullopt;
        return pathFromQString(folder);
    }

    bool openPath(const std::filesystem::path& path) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(pathToQString(path)));
    }
};

}  // namespace

void Desktop::message(QWidget* owner, const std::string& text, const std::string& caption) {
    CaptionedMessageBox box(QMessageBox::Information, localToQString(caption), localToQString(text), QMessageBox::Ok,
                            owner);
    box.exec();
}

std::string Desktop::clipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard == nullptr ? std::string() : qStringToLocal(clipboard->text());
}

void Desktop::setClipboardText(const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(localToQString(text));
}

Desktop& systemDesktop() {
    static SystemDesktop desktop;
    return desktop;
}

}  // namespace goods::ui
