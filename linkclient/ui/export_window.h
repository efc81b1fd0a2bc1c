#pragma once
// The export window, "导出数据(在记录 可查看批次编号)": the batch number as typed, "导出", the
// progress bar, "导出后转换", which has the exported files converted into records, and the line
// with the latest export's result. The export
// itself belongs to the main window, so closing this window does not stop it; the window shows its
// progress while it is open.

#include <QDialog>

#include <cstddef>
#include <string>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace goods::ui {
class StatusLine;
}

namespace goods::linkclient {

class ClientWindow;

class ExportWindow final : public QDialog {
    Q_OBJECT

public:
    ExportWindow(ClientWindow& mainWindow, QWidget* parent = nullptr);

    void enableExport(bool enabled);
    void showProgress(std::size_t maximum, std::size_t position);
    // The latest export's result (GBK), kept until the next export starts.
    void showResult(const std::string& lineGbk);

private:
    ClientWindow& mainWindow_;
    QLineEdit* batchBox_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QCheckBox* convertBox_ = nullptr;
    ui::StatusLine* result_ = nullptr;
};

}  // namespace goods::linkclient
