/*
 * Puts a host and a port box into a form, turns their text back into checked settings, and adds a
 * row of dialog buttons. read() takes the text as it is when called and returns an edited copy, so
 * nothing changes until the caller stores the result. The boxes belong to their Qt parent and the
 * pointers here only borrow them, so read() must not be called once that parent is gone.
 */
#include "linkclient/ui/service_fields.h"

#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "linkclient/ui/window_texts.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace goods::linkclient {

using ui::localToQString;
using ui::qStringToLocal;

ServiceFields::ServiceFields(QFormLayout& form, const ClientSettings& settings, QWidget* parent) {
    const WindowTexts& texts = windowTexts();
    hostBox_ = new QLineEdit(localToQString(settings.host), parent);
    hostBox_->setObjectName(QStringLiteral("hostBox"));
    portBox_ = new QLineEdit(QString::number(settings.port), parent);
    portBox_->setObjectName(QStringLiteral("portBox"));
    form.addRow(localToQString(texts.hostLabel), hostBox_);
    form.addRow(localToQString(texts.portLabel), portBox_);
}

std::optional<ClientSettings> ServiceFields::read(const ClientSettings& settings, ui::Desktop& desktop) const {
    const WindowTexts& texts = windowTexts();
    // Starting from a copy carries over the settings that have no box here, such as linkPrefix.
    ClientSettings edited = settings;
    edited.host = qStringToLocal(hostBox_->text().trimmed());
    // The host is checked first, so when both are wrong only the host notice appears.
    if (!isValidHost(edited.host)) {
        desktop.notice(texts.badHostNotice);
        return std::nullopt;
    }
    const std::optional<int> port = parsePort(qStringToLocal(portBox_->text().trimmed()));
    if (!port) {
        desktop.notice(texts.badPortNotice);
        return std::nullopt;
    }
    edited.port = *port;
    return edited;
}

QPushButton* addDialogButtons(QFormLayout& form, QDialog& dialog, const std::string& acceptText,
                              const char* acceptName) {
    auto* buttons = new QHBoxLayout;
    auto* acceptButton = new QPushButton(localToQString(acceptText), &dialog);
    acceptButton->setObjectName(QString::fromLatin1(acceptName));
    // The default button is the one Enter presses in a dialog.
    acceptButton->setDefault(true);
    auto* cancelButton = new QPushButton(localToQString(windowTexts().cancelButton), &dialog);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addStretch();
    buttons->addWidget(acceptButton);
    buttons->addWidget(cancelButton);
    form.addRow(buttons);
    QObject::connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Left unconnected for the caller, whose own checks may keep the dialog open.
    return acceptButton;
}

}  // namespace goods::linkclient
