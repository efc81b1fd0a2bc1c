#include "converter/core/source_files.h"

#include "common/encoding.h"

#include <atomic>
#include <fstream>
#include <system_error>

namespace goods::converter {

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = path;
    temporary += ".partial-" + std::to_string(counter.fetch_add(1)) + "~";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

std::string importedText(std::string bytes) {
    const TextEncoding encoding = detectTextEncoding(bytes);
    const bool reallyUtf8 = encoding == TextEncoding::Utf8 && isValidUtf8(bytes);
    if (reallyUtf8 || encoding == TextEncoding::Utf16LittleEndian || encoding == TextEncoding::Utf16BigEndian) {
        return decodeTextFile(bytes);
    }
    // GBK as it is: no copy, only cut at the first zero byte.
    if (const std::size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    return bytes;
}

bool isImportFileName(std::string_view name) {
    for (std::size_t i = 0; i + 4 <= name.size(); ++i) {
        if (name[i] != '.') continue;
        const auto lower = [&](std::size_t k) { return static_cast<char>(name[i + k] | 0x20); };
        if (lower(1) == 't' && lower(2) == 'x' && lower(3) == 't') return true;
    }
    return false;
}

std::vector<std::filesystem::path> listImportFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path name = entry->path().filename();
        if (!isImportFileName(name.string())) continue;
        std::error_code typeError;
        if (!entry->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    return names;
}

}  // namespace goods::converter
