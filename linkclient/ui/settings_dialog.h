#pragma once
// The settings dialog: the service's host and port and the link prefix, saved into the settings
// file the headless commands read as well.

#include "linkclient/core/client_settings.h"
#include "linkclient/ui/service_fields.h"

#include <QDialog>

#include <memory>

class QLineEdit;

namespace goods::ui {
class Desktop;
}

namespace goods::linkclient {

class SettingsDialog final : public QDialog {
    Q_OBJECT

public:
    SettingsDialog(ClientSettings settings, EnvironmentLookup environment, ui::Desktop& desktop,
                   QWidget* parent = nullptr);

    // The settings as saved (after accept).
    const ClientSettings& settings() const { return settings_; }
    // "保存": checks the values, writes the file, closes; a bad value or a failed write says why
    // and keeps the dialog open.
    void save();

private:
    ClientSettings settings_;
    EnvironmentLookup environment_;
    ui::Desktop& desktop_;
    std::unique_ptr<ServiceFields> service_;
    QLineEdit* prefixBox_ = nullptr;
};

}  // namespace goods::linkclient
