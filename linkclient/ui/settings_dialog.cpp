#include "linkclient/ui/settings_dialog.h"

#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "linkclient/ui/window_texts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace goods::linkclient {

using ui::localToQString;
using ui::qStringToLocal;

SettingsDialog::SettingsDialog(ClientSettings settings, EnvironmentLookup environment, ui::Desktop& desktop,
                               QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), environment_(std::move(environment)), desktop_(desktop) {
    const WindowTexts& texts = windowTexts();
    setWindowTitle(localToQString(texts.settingsTitle));
    setModal(true);

    hostBox_ = new QLineEdit(localToQString(settings_.host), this);
    hostBox_->setObjectName(QStringLiteral("hostBox"));
    portBox_ = new QLineEdit(QString::number(settings_.port), this);
    portBox_->setObjectName(QStringLiteral("portBox"));
    prefixBox_ = new QLineEdit(localToQString(settings_.linkPrefix), this);
    prefixBox_->setObjectName(QStringLiteral("linkPrefixBox"));
    prefixBox_->setMinimumWidth(280);

    auto* form = new QFormLayout(this);
    form->addRow(localToQString(texts.hostLabel), hostBox_);
    form->addRow(localToQString(texts.portLabel), portBox_);
    form->addRow(localToQString(texts.linkPrefixLabel), prefixBox_);
    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(localToQString(texts.saveButton), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    auto* cancelButton = new QPushButton(localToQString(texts.cancelButton), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    form->addRow(buttons);
    connect(saveButton, &QPushButton::clicked, this, &SettingsDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void SettingsDialog::save() {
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
    const std::string prefix = qStringToLocal(prefixBox_->text().trimmed());
    if (!prefix.empty()) edited.linkPrefix = prefix;
    if (const std::string problem = saveClientSettings(environment_, edited); !problem.empty()) {
        desktop_.notice(texts.settingsNotSaved + problem);
        return;
    }
    settings_ = std::move(edited);
    accept();
}

}  // namespace goods::linkclient
