// The one crossing between program text (GBK byte strings) and Qt strings, and between file-system
// paths and Qt strings. Qt code is compiled without implicit byte-string casts, so every QString
// the windows show is made here.
#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace goods::ui {

// GBK text to a Qt string (stops at the first zero byte, as every conversion of program text does).
QString localToQString(std::string_view gbk);

// A Qt string to GBK text; characters GBK lacks become "?".
std::string qStringToLocal(const QString& text);

// At most maxCharacters characters of a GBK text for a list cell: a double-byte character is never
// split, line breaks and tabs become blanks, and "…" marks a cut. Only the shown part is converted,
// so a preview of a text of megabytes costs no more than one of a few bytes.
QString localPreview(std::string_view gbk, int maxCharacters);

// Paths as Qt hands them out (dialogs, dropped URLs) and back, without going through GBK.
std::filesystem::path pathFromQString(const QString& path);
QString pathToQString(const std::filesystem::path& path);

}  // namespace goods::ui
