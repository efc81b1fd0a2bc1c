// Qt's own texts in Chinese: the standard buttons ("确定", "取消"), the folder browser, the edit
// boxes' menus. Without them a Chinese window shows English dialogs.
#pragma once

#include <QString>

namespace goods::ui {

// The translation file's base name, found as qtbase_zh_CN.qm.
inline constexpr char qtTranslationName[] = "qtbase_zh_CN";

// Where the translation file is looked for, in this order: Qt's own translations folder, then a
// "translations" folder beside the program (a copy that carries its files along, as on Windows).
QStringList qtTranslationFolders();

// Loads Qt's Chinese translation into the running application; once is enough, later calls only
// say whether it is loaded. False when the file is in none of the folders: the program then runs
// with Qt's English texts. Window thread, after the application object is made.
bool loadQtTranslations();

}  // namespace goods::ui
