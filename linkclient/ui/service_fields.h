#pragma once
// What the sign-in and the settings dialog share: the service's host and port boxes with their
// check, and the row of the accepting and the cancel button.

#include "linkclient/core/client_settings.h"

#include <optional>
#include <string>

class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace goods::ui {
class Desktop;
}

namespace goods::linkclient {

class ServiceFields {
public:
    // Adds the rows "服务器：" and "端口：" (boxes named hostBox and portBox) filled from settings.
    ServiceFields(QFormLayout& form, const ClientSettings& settings, QWidget* parent);

    // The settings with the host and port the boxes hold; none, after a notice saying which one is
    // wrong, when the host is no host name or the port no port.
    std::optional<ClientSettings> read(const ClientSettings& settings, ui::Desktop& desktop) const;

private:
    QLineEdit* hostBox_ = nullptr;
    QLineEdit* portBox_ = nullptr;
};

// Adds the dialog's last row: the accepting button (the default, named acceptName) and "取消",
// which rejects the dialog. Returns the accepting button.
QPushButton* addDialogButtons(QFormLayout& form, QDialog& dialog, const std::string& acceptText,
                              const char* acceptName);

}  // namespace goods::linkclient
