#include "linkclient/ui/sign_in_dialog.h"

#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "linkclient/ui/service_fields.h"
#include "linkclient/ui/window_texts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace goods::linkclient {

using ui::localToQString;
using ui::qStringToLocal;

SignInDialog::SignInDialog(ClientSettings settings, EnvironmentLookup environment, ui::Desktop& desktop,
                           QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), environment_(std::move(environment)), desktop_(desktop) {
    const WindowTexts& texts = windowTexts();
    setWindowTitle(localToQString(texts.signInTitle));
    setModal(true);

    auto* form = new QFormLayout(this);
    service_ = std::make_unique<ServiceFields>(*form, settings_, this);
    nameBox_ = new QLineEdit(localToQString(settings_.accountName), this);
    nameBox_->setObjectName(QStringLiteral("accountBox"));
    nameBox_->setMinimumWidth(220);
    passwordBox_ = new QLineEdit(this);
    passwordBox_->setObjectName(QStringLiteral("passwordBox"));
    passwordBox_->setEchoMode(QLineEdit::Password);
    rememberBox_ = new QCheckBox(localToQString(texts.rememberAccount), this);
    rememberBox_->setObjectName(QStringLiteral("rememberAccount"));
    rememberBox_->setChecked(!settings_.accountName.empty());
    form->addRow(localToQString(texts.accountLabel), nameBox_);
    form->addRow(localToQString(texts.passwordLabel), passwordBox_);
    form->addRow(QString(), rememberBox_);
    QPushButton* signInButton = addDialogButtons(*form, *this, texts.signInButton, "signInButton");
    connect(signInButton, &QPushButton::clicked, this, &SignInDialog::signIn);
    if (!settings_.host.empty() && !settings_.accountName.empty()) passwordBox_->setFocus();
}

void SignInDialog::signIn() {
    const WindowTexts& texts = windowTexts();
    std::optional<ClientSettings> read = service_->read(settings_, desktop_);
    if (!read) return;
    ClientSettings edited = std::move(*read);
    const std::string name = qStringToLocal(nameBox_->text());
    const std::string password = qStringToLocal(passwordBox_->text());
    if (name.empty() || password.empty()) {
        desktop_.notice(texts.noAccountNotice);
        return;
    }
    edited.accountName = rememberBox_->isChecked() ? name : std::string();
    // Only what the file should keep changed: nothing is written when it is all as it was.
    if (edited.host != settings_.host || edited.port != settings_.port ||
        edited.accountName != settings_.accountName) {
        if (const std::string problem = saveClientSettings(environment_, edited); !problem.empty()) {
            desktop_.notice(texts.settingsNotSaved + problem);
        }
    }
    settings_ = std::move(edited);
    accountName_ = name;
    password_ = password;
    passwordBox_->clear();
    accept();
}

}  // namespace goods::linkclient
