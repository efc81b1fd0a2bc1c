#pragma once
// The sign-in at start: the service (host and port, as the settings file has them) and the
// account. The name may be remembered in the settings file; the password never leaves memory.

#include "linkclient/core/client_settings.h"
#include "linkclient/ui/service_fields.h"

#include <QDialog>

#include <memory>

#include <string>

class QCheckBox;
class QLineEdit;

namespace goods::ui {
class Desktop;
}

namespace goods::linkclient {

class SignInDialog final : public QDialog {
    Q_OBJECT

public:
    SignInDialog(ClientSettings settings, EnvironmentLookup environment, ui::Desktop& desktop,
                 QWidget* parent = nullptr);

    // "登录": checks that the host, port, name and password are there, saves the settings (the name
    // only when "记住账号" is checked) and closes; otherwise says what is missing and stays.
    void signIn();

    // After accept: the settings in use and the account (GBK).
    const ClientSettings& settings() const { return settings_; }
    const std::string& accountName() const { return accountName_; }
    const std::string& password() const { return password_; }

private:
    ClientSettings settings_;
    EnvironmentLookup environment_;
    ui::Desktop& desktop_;
    std::string accountName_;
    std::string password_;
    std::unique_ptr<ServiceFields> service_;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* passwordBox_ = nullptr;
    QCheckBox* rememberBox_ = nullptr;
};

}  // namespace goods::linkclient
