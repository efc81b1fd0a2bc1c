/*
 * Edits the service address and the link prefix, and closes as accepted only after the new
 * settings have been saved. ServiceFields reads and checks host and port; the prefix is handled
 * here. save() works on a copy, so a refused value or a failed save leaves settings_ unchanged and
 * the dialog open with the typed text.
 */
#include "linkclient/ui/settings_dialog.h"

#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "linkclient/ui/service_fields.h"
#include "linkclient/ui/window_texts.h"

#include <QFormLayout>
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

    auto* form = new QFormLayout(this);
    // Filled from the member, because the settings parameter has been moved from by now.
    service_ = std::make_unique<ServiceFields>(*form, settings_, this);
    prefixBox_ = new QLineEdit(localToQString(settings_.linkPrefix), this);
    prefixBox_->setObjectName(QStringLiteral("linkPrefixBox"));
    prefixBox_->setMinimumWidth(280);
    form->addRow(localToQString(texts.linkPrefixLabel), prefixBox_);
    QPushButton* saveButton = addDialogButtons(*form, *this, texts.saveButton, "saveButton");
    connect(saveButton, &QPushButton::clicked, this, &SettingsDialog::save);
}

void SettingsDialog::save() {
    const WindowTexts& texts = windowTexts();
    std::optional<ClientSettings> read = service_->read(settings_, desktop_);
    if (!read) return;
    ClientSettings edited = std::move(*read);
    const std::string prefix = qStringToLocal(prefixBox_->text().trimmed());
    // A box left empty or holding only spaces keeps the former prefix.
    if (!prefix.empty()) edited.linkPrefix = prefix;
    // An empty string means the save succeeded; other text is the problem to show.
    if (const std::string problem = saveClientSettings(environment_, edited); !problem.empty()) {
        desktop_.notice(texts.settingsNotSaved + problem);
        return;
    }
    // accept() emits its signals at once, so settings_ takes the new values first.
    settings_ = std::move(edited);
    accept();
}

}  // namespace goods::linkclient
