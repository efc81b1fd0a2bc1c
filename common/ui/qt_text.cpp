/*
 * Converts GBK program text to and from QString by way of UTF-8, and file-system paths to and from
 * QString without GBK. The functions keep no state, so they need no order of calls. localPreview
 * cuts the GBK bytes first and passes just the shown part to localToQString.
 */
#include "common/ui/qt_text.h"

#include "common/encoding.h"
#include "common/gbk.h"

#include <QFile>

namespace goods::ui {

QString localToQString(std::string_view gbk) {
    const std::string utf8 = localToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string qStringToLocal(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return utf8ToLocal(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString localPreview(std::string_view gbk, int maxCharacters) {
    std::string shown;
    int characters = 0;
    std::size_t i = 0;
    while (i < gbk.size() && characters < maxCharacters) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        if (byte == 0) break;
        const std::size_t length = gbk::characterLength(gbk, i);
        // Both bytes go over together and count as one character, so a limit of 3 can take up to 6
        // bytes.
        if (length == 2) {
            shown.append(gbk.substr(i, 2));
            i += 2;
        } else if (gbk::isLeadByte(byte) && i + 1 >= gbk.size()) {
            // A lead byte at the very end (a text cut inside a character) is left out rather than shown as "?".
            break;
        } else if (byte >= 0x80) {
            shown.push_back(static_cast<char>(byte));
            ++i;
        } else {
            shown.push_back(byte == '\r' || byte == '\n' || byte == '\t' ? ' ' : static_cast<char>(byte));
            ++i;
        }
        ++characters;
    }
    QString preview = localToQString(shown);
    // Reaching the limit is not enough: with a limit of 3, "abc" stays as it is and "abcd" becomes
    // "abc…". Leaving the loop at a zero byte or a halved character keeps the count below the
    // limit, so no mark is added.
    const bool cut = characters == maxCharacters && i < gbk.size() && gbk[i] != '\0';
    if (cut) preview.append(QChar(0x2026));
    return preview;
}

std::filesystem::path pathFromQString(const QString& path) {
#if defined(_WIN32)
    // Windows paths are wide strings natively, so no narrow code page comes between.
    return std::filesystem::path(path.toStdWString());
#else
    // The exact inverse of how Qt decoded the file-system name.
    const QByteArray bytes = QFile::encodeName(path);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

QString pathToQString(const std::filesystem::path& path) {
#if defined(_WIN32)
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

}  // namespace goods::ui
