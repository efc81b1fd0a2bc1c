#pragma once
// The sign-in: the service (host and port, as the settings file has them) and the account. The
// name may be remembered in the settings file; the password never leaves memory. The account is
// checked with the points query before the dialog closes, on a worker so the dialog keeps
// answering; "取消" stops the check.

#include "common/ui/window_calls.h"
#include "common/worker_set.h"
#include "linkclient/core/client_settings.h"
#include "linkclient/service/service_client.h"
#include "linkclient/ui/service_fields.h"

#include <QDialog>
#include <QObject>

#include <memory>
#include <stop_token>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace goods::ui {
class Desktop;
}

namespace goods::linkclient {

class SignInDialog final : public QDialog {
    Q_OBJECT

public:
    SignInDialog(ClientSettings settings, EnvironmentLookup environment, ui::Desktop& desktop,
                 QWidget* parent = nullptr);
    // Stops a check under way and waits for its worker, which no longer waits for this dialog.
    ~SignInDialog() override;

    // "登录": checks that the host, port, name and password are there (otherwise says what is
    // missing and stays), then asks the service for the account's points. The answer comes back
    // later: a number of points saves the settings (the name only when "记住账号" is checked) and
    // closes; anything else stays open with the service's answer (or why none came) under the boxes.
    void signIn();
    // "取消" and Esc: stops a check under way, then closes.
    void reject() override;

    bool isChecking() const { return checking_; }

    // After accept: the settings in use and the account (GBK).
    const ClientSettings& settings() const { return settings_; }
    const std::string& accountName() const { return accountName_; }
    const std::string& password() const { return password_; }

signals:
    // A check of the account has ended, accepted or not (on the dialog's thread).
    void checkFinished();

private:
    struct Check {
        ClientSettings settings;
        std::string name;
        std::string password;
    };

    void finishCheck(const Check& check, const ServiceReply& reply, const ServiceClient& client);
    void showChecking(bool checking);

    ClientSettings settings_;
    EnvironmentLookup environment_;
    ui::Desktop& desktop_;
    std::string accountName_;
    std::string password_;
    std::unique_ptr<ServiceFields> service_;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* passwordBox_ = nullptr;
    QCheckBox* rememberBox_ = nullptr;
    QLabel* answerLabel_ = nullptr;
    QPushButton* signInButton_ = nullptr;
    bool checking_ = false;

    WorkerSet checks_;
    WorkerSet::Id check_ = 0;
    QObject callReceiver_;  // before calls_, which must close before it goes
    ui::WindowCalls calls_{callReceiver_};
};

}  // namespace goods::linkclient
