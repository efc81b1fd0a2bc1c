#include "linkclient/ui/sign_in_dialog.h"

#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/service/service_replies.h"
#include "linkclient/ui/service_fields.h"
#include "linkclient/ui/window_texts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace goods::linkclient {

using ui::localToQString;
using ui::qStringToLocal;

namespace {

// An HTTP status from 400 up says nothing of the account, whatever its body holds.
constexpr int kFirstHttpErrorStatus = 400;

}  // namespace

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
    // An empty stored name means "not remembered", so the box starts as the user last left it.
    rememberBox_->setChecked(!settings_.accountName.empty());
    answerLabel_ = new QLabel(this);
    answerLabel_->setObjectName(QStringLiteral("signInAnswer"));
    answerLabel_->setWordWrap(true);
    form->addRow(localToQString(texts.accountLabel), nameBox_);
    form->addRow(localToQString(texts.passwordLabel), passwordBox_);
    form->addRow(QString(), rememberBox_);
    form->addRow(answerLabel_);
    signInButton_ = addDialogButtons(*form, *this, texts.signInButton, "signInButton");
    connect(signInButton_, &QPushButton::clicked, this, &SignInDialog::signIn);
    // With host and name filled in, only the password is left to type.
    if (!settings_.host.empty() && !settings_.accountName.empty()) passwordBox_->setFocus();
}

// The join comes last but before the members go: a worker still uses this and calls_ until it
// returns.
SignInDialog::~SignInDialog() {
    checks_.stopAll();
    // The check's worker may be waiting for this thread: closing the calls releases it.
    calls_.close();
    checks_.joinAll();
}

void SignInDialog::signIn() {
    if (checking_) return;
    const WindowTexts& texts = windowTexts();
    std::optional<ClientSettings> read = service_->read(settings_, desktop_);
    if (!read) return;
    Check check{std::move(*read), qStringToLocal(nameBox_->text()), qStringToLocal(passwordBox_->text())};
    if (check.name.empty() || check.password.empty()) {
        desktop_.notice(texts.noAccountNotice);
        return;
    }
    showChecking(true);
    checks_.joinFinished();
    const ServiceClient client({check.settings.host, check.settings.port}, check.name, check.password);
    check_ = checks_.start([this, client, check = std::move(check)](std::stop_token stop) {
        const ServiceReply reply = client.queryPointsReply(stop);
        calls_.call([&] {
            // Tested on the dialog's thread: a cancel clicked while this call was queued wins.
            if (!stop.stop_requested()) finishCheck(check, reply, client);
        });
    });
}

void SignInDialog::reject() {
    checks_.stop(check_);
    // A stopped check never reaches finishCheck, so the boxes are enabled and the progress text
    // removed here.
    if (checking_) {
        showChecking(false);
        answerLabel_->clear();
    }
    QDialog::reject();
}

// Ending a check leaves the label alone: the caller puts an answer there or clears it.
void SignInDialog::showChecking(bool checking) {
    checking_ = checking;
    const bool editable = !checking;
    signInButton_->setEnabled(editable);
    nameBox_->setEnabled(editable);
    passwordBox_->setEnabled(editable);
    rememberBox_->setEnabled(editable);
    if (checking) answerLabel_->setText(localToQString(windowTexts().checkingAccount));
}

void SignInDialog::finishCheck(const Check& check, const ServiceReply& reply, const ServiceClient& client) {
    const WindowTexts& texts = windowTexts();
    showChecking(false);
    const bool answered = reply.failure == WebFailure::None && reply.httpStatus < kFirstHttpErrorStatus;
    if (!answered || !isPointsNumber(reply.text)) {
        std::string why = reply.text;
        if (reply.failure == WebFailure::TooLarge) {
            why = replyTooLargeNotice(client.replyBudgetBytes());
        } else if (reply.failure == WebFailure::DeadlinePassed) {
            why = replyDeadlineNotice(client.deadlines().query);
        } else if (why.empty()) {
            why = texts.noServiceReply;
        }
        answerLabel_->setText(localToQString(why));
        passwordBox_->setFocus();
        passwordBox_->selectAll();
        emit checkFinished();
        return;
    }
    ClientSettings edited = check.settings;
    edited.accountName = rememberBox_->isChecked() ? check.name : std::string();
    // Only what the file should keep changed: nothing is written when it is all as it was.
    if (edited.host != settings_.host || edited.port != settings_.port ||
        edited.accountName != settings_.accountName) {
        if (const std::string problem = saveClientSettings(environment_, edited); !problem.empty()) {
            desktop_.notice(texts.settingsNotSaved + problem);
        }
    }
    settings_ = std::move(edited);
    accountName_ = check.name;
    password_ = check.password;
    passwordBox_->clear();
    answerLabel_->clear();
    accept();
    emit checkFinished();
}

}  // namespace goods::linkclient
