#include "converter/core/text_conversion.h"

#include "common/encoding.h"
#include "common/file_system.h"
#include "common/out_of_memory.h"
#include "converter/core/converter_texts.h"
#include "converter/core/source_files.h"

#include <optional>
#include <string_view>
#include <utility>

namespace goods::converter {
namespace {

// A large record written into its file as it is made, in the record's encoding: the file takes
// its name only once the record is whole, so a conversion that fails midway leaves nothing.
class RecordFileStream final : public TextPieces {
public:
    RecordFileStream(std::filesystem::path path, RecordEncoding encoding)
        : file_(std::move(path)), utf8_(encoding == RecordEncoding::Utf8) {}

    void put(std::string_view piece) override {
        if (!ranInMemory([&] { write(piece); })) ranOutOfMemory_ = true;
    }
    // Writes what is still held and names the file; false when the record could not be saved.
    bool finish() {
        if (utf8_ && !ranOutOfMemory_ && !ranInMemory([&] { writeUtf8(carry_); })) ranOutOfMemory_ = true;
        return !ranOutOfMemory_ && file_.commit();
    }
    bool ranOutOfMemory() const { return ranOutOfMemory_; }

private:
    void write(std::string_view piece) {
        if (!utf8_) {
            file_.write(piece);
            return;
        }
        // A byte below 0x40 is never the second byte of a GBK character, so the text converts
        // alike whole or cut right after one: what follows the last such byte waits for the next
        // piece, where its character may end.
        std::size_t cut = piece.size();
        while (cut > 0 && static_cast<unsigned char>(piece[cut - 1]) >= 0x40) --cut;
        if (cut == 0) {
            carry_.append(piece);
            return;
        }
        if (carry_.empty()) {
            writeUtf8(piece.substr(0, cut));
        } else {
            carry_.append(piece.substr(0, cut));
            writeUtf8(carry_);
            carry_.clear();
        }
        carry_.append(piece.substr(cut));
    }
    // The conversion of the whole text stops at its first zero byte; so does the stream's.
    void writeUtf8(std::string_view gbk) {
        if (ended_ || gbk.empty()) return;
        localToUtf8Into(gbk, converted_);
        file_.write(converted_);
        ended_ = gbk.find('\0') != std::string_view::npos;
    }

    FileReplacement file_;
    bool utf8_;
    bool ranOutOfMemory_ = false;
    bool ended_ = false;
    std::string carry_;      // GBK text after the last cut, not yet converted
    std::string converted_;  // one piece as UTF-8
};

// The status of a converted text: its record saved (or why not).
// A large record is written as it is made when it can be saved at all. stream: the record as
// convertRow wrote it there, or none when it is in the workspace's output.
std::string saveRecord(const RecordTarget& target, const std::string& recordText, RecordFileStream* stream,
                       std::filesystem::path& record) {
    const ConverterTexts& texts = converterTexts();
    if (!target.refusal.empty()) return target.refusal;
    // A name from a folder listing or a row: anything that would leave the folder is refused.
    if (!isPlainFileName(target.name)) return texts.saveFailed;
    const std::filesystem::path path = target.folder / target.name;
    if (stream != nullptr) {
        if (!stream->finish()) return stream->ranOutOfMemory() ? texts.outOfMemory : texts.saveFailed;
    } else if (!(target.openFolder != nullptr ? target.openFolder->writeFileReplacing(target.name, recordText)
                                              : writeFileReplacing(path, recordText))) {
        return texts.saveFailed;
    }
    record = path;
    return savedStatus(pathToLocal(path));
}

// The record of the text; a large one is written into its file as it is made, where it may be
// saved there at all.
RowConversion convertInto(std::string data, int layoutIndex, ReaderWorkspace& workspace, RecordEncoding encoding,
                          const RecordTarget& target, std::optional<RecordFileStream>& stream) {
    // Small records (most) are written whole, the way that costs the fewest calls of the system.
    if (data.size() >= kLeanSourceBytes && target.refusal.empty() && isPlainFileName(target.name)) {
        stream.emplace(target.folder / target.name, encoding);
        workspace.largeRecord = &*stream;
    }
    RowConversion conversion = convertRow(std::move(data), layoutIndex, workspace, encoding);
    workspace.largeRecord = nullptr;
    return conversion;
}

}  // namespace

TextConversion convertAndSave(std::string data, int layoutIndex, ReaderWorkspace& workspace, RecordEncoding encoding,
                              const RecordTarget& target, std::stop_token stop) {
    // Destroyed unnamed, with nothing left behind, unless the record is saved.
    std::optional<RecordFileStream> stream;
    const RowConversion conversion = convertInto(std::move(data), layoutIndex, workspace, encoding, target, stream);
    TextConversion result;
    result.outcome = conversion.outcome;
    result.layoutIndex = conversion.layoutIndex;
    if (stop.stop_requested()) {
        result.stopped = true;
        return result;
    }
    switch (conversion.outcome) {
        case RowConversion::Outcome::Record:
            if (!ranInMemory([&] {
                    result.status =
                        saveRecord(target, workspace.output, conversion.streamed ? &*stream : nullptr, result.record);
                })) {
                result.status = converterTexts().outOfMemory;
                result.record.clear();
            }
            break;
        case RowConversion::Outcome::Failed:
            result.status = conversion.status;
            break;
        case RowConversion::Outcome::NoReader:
            result.status = converterTexts().converting;
            break;
    }
    return result;
}

}  // namespace goods::converter
