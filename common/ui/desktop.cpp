#include "common/ui/desktop.h"

#include "common/ui/notice_box.h"
#include "common/ui/qt_text.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace goods::ui {
namespace {

class SystemDesktop final : public Desktop {
public:
    int notice(const std::string& text) override { return NoticeBox(text); }

    bool confirm(QWidget* owner, const std::string& text, const std::string& caption) override {
        QMessageBox box(QMessageBox::Question, localToQString(caption), localToQString(text),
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

Desktop& systemDesktop() {
    static SystemDesktop desktop;
    return desktop;
}

}  // namespace goods::ui
