#include "linkclient/ui/export_window.h"

#include "common/ui/anchored_geometry.h"
#include "common/ui/qt_text.h"
#include "common/ui/status_line.h"
#include "linkclient/ui/client_window.h"
#include "linkclient/ui/window_texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace goods::linkclient {

using ui::localToQString;

namespace {

// A progress bar counts in int; a larger count is scaled down with its position.
int progressValue(std::size_t value, std::size_t maximum) {
    constexpr std::size_t largest = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (maximum <= largest) return static_cast<int>(value);
    return static_cast<int>(value / (maximum / largest + 1));
}

}  // namespace

ExportWindow::ExportWindow(ClientWindow& mainWindow, QWidget* parent) : QDialog(parent), mainWindow_(mainWindow) {
    const WindowTexts& texts = windowTexts();
    setWindowTitle(localToQString(texts.exportTitle));
    setModal(true);
    setGeometry(50, 50, 387, 96);
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);

    auto* prompt = new QLabel(localToQString(texts.batchPrompt), this);
    prompt->setObjectName(QStringLiteral("batchPrompt"));
    prompt->setGeometry(6, 6, 96, 24);
    batchBox_ = new QLineEdit(this);
    batchBox_->setObjectName(QStringLiteral("batchBox"));
    batchBox_->setGeometry(103, 10, 209, 16);
    exportButton_ = new QPushButton(localToQString(texts.exportStartButton), this);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    exportButton_->setGeometry(320, 5, 56, 24);
    exportButton_->setAutoDefault(false);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("exportProgress"));
    progress_->setGeometry(1, 40, 376, 24);
    showProgress(0, 0);
    // Under the progress bar, flush right with it and the button, so the controls above keep
    // their places; wide enough for its text with some room for larger system fonts.
    convertBox_ = new QCheckBox(localToQString(texts.convertAfterExport), this);
    convertBox_->setObjectName(QStringLiteral("convertAfterExport"));
    convertBox_->setGeometry(280, 68, 96, 24);
    // Left of "导出后转换", under the bar: the result stays after the notices have closed.
    result_ = new ui::StatusLine(this);
    result_->setObjectName(QStringLiteral("exportResult"));
    result_->setGeometry(6, 68, 270, 24);

    // Grown, the batch box, the progress bar and the result line take the width; the button and the
    // check box stay flush right with them.
    new ui::AnchoredGeometry(*this, {
                                        {batchBox_, ui::topWide},
                                        {exportButton_, ui::topRight},
                                        {progress_, ui::topWide},
                                        {convertBox_, ui::topRight},
                                        {result_, ui::topWide},
                                    });

    // The batch number exactly as typed: no trimming.
    connect(exportButton_, &QPushButton::clicked, this, [this] {
        mainWindow_.startExport(ui::qStringToLocal(batchBox_->text()), convertBox_->isChecked());
    });
    // Enter after a pasted batch number exports, as "导出" does (a disabled button ignores it).
    connect(batchBox_, &QLineEdit::returnPressed, exportButton_, &QPushButton::click);
}

void ExportWindow::enableExport(bool enabled) { exportButton_->setEnabled(enabled); }

void ExportWindow::showResult(const std::string& lineGbk) { result_->setFullText(localToQString(lineGbk)); }

void ExportWindow::showProgress(std::size_t maximum, std::size_t position) {
    position = std::min(position, maximum);
    // "written/all"; a range of 0 to 0 would turn the bar into a busy indicator, so an empty
    // export shows an empty bar that says 0/0.
    progress_->setFormat(QString::number(position) + QLatin1Char('/') + QString::number(maximum));
    progress_->setRange(0, maximum == 0 ? 1 : progressValue(maximum, maximum));
    progress_->setValue(progressValue(position, maximum));
}

}  // namespace goods::linkclient
