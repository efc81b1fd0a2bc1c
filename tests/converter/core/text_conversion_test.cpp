/*
 * Converts sources of at least kLeanSourceBytes with convertAndSave and compares the outcome with
 * what convertRow builds in memory from the same source. The in-memory result in
 * ReaderWorkspace::output is the reference: the saved file must hold the same bytes, and a
 * conversion that fails must report the same status. Each case works in a TemporaryFolder of its
 * own, whose listing afterwards shows whether a partial or temporary file stayed behind. Success,
 * failure during the conversion, failure to save and a stop requested beforehand are covered.
 */
#include "converter/core/text_conversion.h"

#include "common/file_system.h"
#include "converter/core/converter_texts.h"
#include "json/json_doc.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gbk_text.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace goods::converter {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::gbk;
using test::TemporaryFolder;
using test::writeBytes;

// Layout indices count from 0, so pdd格式1 is index 0 and pdd格式2 is index 1.
constexpr int pdd1 = 0, pdd2 = 1;

// Image addresses whose texts cross the write buffer's 64 KB pieces at every kind of byte: GBK
// characters, stray 0x80 / 0xFF / lead bytes (also right before the closing quote), escapes and
// one text of 100 KB without any byte below 0x40 (no place where a piece may be cut).
std::string hostileAddresses(std::size_t count) {
    const std::vector<std::string> parts = {gbk("中文"), "\x80", "\xFF", "\\u4e2d", "\\n", "\\\"", "x", "\xFE\xFE"};
    std::string list = "[\"" + std::string(100'000, '\xD6') + "\"";
    for (std::size_t i = 0; i < count; ++i) {
        list += ",\"";
        // Text i holds 40 to 136 parts. With 8 parts, a step of 7 walks backwards through them
        // from part i % 8: text 0 takes parts 0, 7, 6, 5 and so on, text 1 starts at 1, 0, 7.
        // Changing lengths and starts shift what lies at a piece boundary.
        for (std::size_t k = 0; k < 40 + i % 97; ++k) list += parts[(i + k * 7) % parts.size()];
        if (i % 3 == 0) list += "\xB5";
        list += "\"";
    }
    return list + "]";
}

// A pdd格式1 source of more than a megabyte, so that its record is written into its file as it is made.
std::string largeSource(const std::string& detailImages = R"(["b"])") {
    // The 6000 texts average about 88 parts of some 2.4 bytes, roughly 1.25 MB. The detail images
    // follow the main ones, so passing "[]" makes the conversion fail late.
    return R"({"goods_name":"cup","main_figures":)" + hostileAddresses(6000) + R"(,"detail_figuers":)" + detailImages +
           R"(,"sku_products":[{"id":1,"quantity":5}]})";
}

// directory_iterator gives no fixed order, so compare the result directly only where at most one
// name is expected.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(LargeRecordFile, HoldsTheBytesOfTheRecordMadeInMemoryInBothEncodings) {
    const std::string source = largeSource();
    ASSERT_GE(source.size(), kLeanSourceBytes);
    for (const RecordEncoding encoding : {RecordEncoding::Gbk, RecordEncoding::Utf8}) {
        ReaderWorkspace inMemory;
        ASSERT_EQ(convertRow(source, pdd1, inMemory, encoding).outcome, RowConversion::Outcome::Record);
        ASSERT_GT(inMemory.output.size(), std::size_t{1} << 20);

        const TemporaryFolder folder;
        // The target exists beforehand, so the save has to replace it; any rest of the old text
        // would break the byte comparison below.
        writeBytes(folder.path() / "r.txt", "an older record");
        ReaderWorkspace streamed;
        const TextConversion saved = convertAndSave(source, pdd1, streamed, encoding, {folder.path(), "r.txt"});
        EXPECT_EQ(saved.status, savedStatus(pathToLocal(folder.path() / "r.txt")));
        EXPECT_EQ(saved.record, folder.path() / "r.txt");
        EXPECT_TRUE(streamed.output.empty()) << "the record was not held in memory";
        EXPECT_EQ(fileBytes(folder.path() / "r.txt"), inMemory.output);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"r.txt"}) << "no temporary file is left";
    }
}

// Arrays nested levels deep: "[[...]]".
std::string nestedArrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(LargeRecordFile, ARecordThatFailsAfterItsFirstBytesLeavesNothing) {
    const std::string padding = R"("padding":")" + std::string(std::size_t{1} << 20, 'p') + R"(",)";
    // pdd格式2 copies "property" two levels deeper into the record than it stands in the source.
    const std::string tooDeep = R"({)" + padding + R"("result":{"goods_name":"cup","property":)" +
                                nestedArrays(JsonDoc::maxNestingDepth - 3) +
                                R"(,"gallery":[{"url":"m","type":1},{"url":"d","type":2}],"sku_list":[{"sku_id":9}]}})";
    const ConverterTexts& texts = converterTexts();
    struct Case {
        const char* what;
        std::string source;
        int layout;
        std::string name;
        std::string status;
    };
    // In the first source the root object and "result" take two levels and the arrays
    // maxNestingDepth - 3, together maxNestingDepth - 1, which is within the limit. Two levels
    // deeper in the record makes maxNestingDepth + 1, one too many.
    const std::vector<Case> cases = {
        {"nested past the limit", tooDeep, pdd2, "r.txt", texts.nestedTooDeep},
        {"no detail images, after the main ones were written", largeSource("[]"), pdd1, "r.txt", texts.noDetailImages},
        {"a name that is a folder", largeSource(), pdd1, "taken", texts.saveFailed},
        {"a folder that is missing", largeSource(), pdd1, "missing/r.txt", texts.saveFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.source.size(), kLeanSourceBytes);
        const TemporaryFolder folder;
        // Made for every case: it is the target that a file cannot replace, and elsewhere it shows
        // that tidying up leaves other entries alone.
        fs::create_directory(folder.path() / "taken");
        const fs::path target = folder.path() / c.name;
        ReaderWorkspace workspace;
        const TextConversion result =
            c.name == "missing/r.txt"
                ? convertAndSave(c.source, c.layout, workspace, RecordEncoding::Utf8,
                                 {folder.path() / "missing", "r.txt"})
                : convertAndSave(c.source, c.layout, workspace, RecordEncoding::Utf8, {folder.path(), c.name});
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.record.empty());
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"taken"}) << "nothing is left in the folder";
        EXPECT_TRUE(fs::is_empty(folder.path() / "taken"));
        ReaderWorkspace inMemory;
        const RowConversion row = convertRow(c.source, c.layout, inMemory, RecordEncoding::Utf8);
        // Failures of the save itself do not occur in memory, where the same source gives a
        // record, so the statuses are compared only if convertRow fails too.
        if (row.outcome == RowConversion::Outcome::Failed) {
            EXPECT_EQ(row.status, c.status) << "as in memory";
        }
    }
}

TEST(LargeRecordFile, AStoppedConversionLeavesNothing) {
    const TemporaryFolder folder;
    std::stop_source stop;
    // Requested before the call, so the result does not depend on how fast the conversion runs.
    stop.request_stop();
    ReaderWorkspace workspace;
    const TextConversion result =
        convertAndSave(largeSource(), pdd1, workspace, RecordEncoding::Gbk, {folder.path(), "r.txt"}, stop.get_token());
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace goods::converter
