// The "关于" entry of both main windows: the program's title and the version `--version` prints,
// in a message box.
#pragma once

#include <string>

class QAction;
class QWidget;

namespace goods::ui {

class Desktop;

// "关于", the entry's text and the message's caption (GBK).
const std::string& aboutCaption();

// The title, then "版本 " and the version on a line of their own (GBK).
std::string aboutText(const std::string& titleGbk);

// An action "关于" (object name "aboutAction"), owned by window, that shows aboutText(titleGbk)
// through desktop. Menus that should offer it add it.
QAction* makeAboutAction(QWidget& window, Desktop& desktop, const std::string& titleGbk);

}  // namespace goods::ui
