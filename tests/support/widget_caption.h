// The text a control shows as its caption, for the window tests' tables of controls.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace goods::test {

// A button's or label's text, a box's contents, a group's title, a drop-down's current entry;
// empty for any other control.
inline QString captionOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* box = qobject_cast<QLineEdit*>(widget)) return box->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    return {};
}

}  // namespace goods::test
