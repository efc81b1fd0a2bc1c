#include "linkclient/ui/sign_in_dialog.h"

#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "linkclient/ui/window_texts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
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

    hostBox_ = new QLineEdit(localToQString(settings_.host), this);
    hostBox_->setObjectName(QStringLiteral("hostBox"));
    portBox_ = new QLineEdit(QString::number(settings_.port), this);
    portBox_->setObjectName(QStringLiteral("portBox"));
    nameBox_ = new QLineEdit(localToQString(settings_.accountName), this);
    nameBox_->setObjectName(QStringLiteral("accountBox"));
    nameBox_->setMinimumWidth(220);
    passwordBox_ = new QLineEdit(this);
    passwordBox_->setObjectName(QStringLiteral("passwordBox"));
    passwordBox_->setEchoMode(QLineEdit::Password);
    rememberBox_ = new QCheckBox(localToQString(texts.rememberAccount), this);
    rememberBox_->setObjectName(QStringLiteral("rememberAccount"));
    rememberBox_->setChecked(!settings_.accountName.empty());

    auto* form = new QFormLayout(this);
    form->addRow(localToQString(texts.hostLabel), hostBox_);
    form->addRow(localToQString(texts.portLabel), portBox_);
    form->addRow(localToQString(texts.accountLabel), nameBox_);
    form->addRow(localToQString(texts.passwordLabel), passwordBox_);
    form->addRow(QString(), rememberBox_);
    auto* buttons = new QHBoxLayout;
    auto* signInButton = new QPushButton(localToQString(texts.signInButton), this);
    signInButton->setObjectName(QStringLiteral("signInButton"));
    signInButton->setDefault(true);
    auto* cancelButton = new QPushButton(localToQString(texts.cancelButton), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addStretch();
    buttons->addWidget(signInButton);
    buttons->addWidget(cancelButton);
    form->addRow(buttons);
    connect(signInButton, &QPushButton::clicked, this, &SignInDialog::signIn);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    if (!settings_.host.empty() && !settings_.accountName.empty()) passwordBox_->setFocus();
}

void SignInDialog::signIn() {
    const WindowTexts& texts = windowTexts();
    ClientSettings edited = settings_;
    edited.host = qStringToLocal(hostBox_->text().trimmed());
    if (!isValidHost(edited.host)) {
        desktop_.notice(texts.badHostNotice);
        return;
    }
    const std::optional<int> port = parsePort(qStringToLocal(portBox_->text().trimmed()));
    if (!port) {
        desktop_.notice(texts.badPortNotice);
        return;
    }
    edited.port = *port;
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
