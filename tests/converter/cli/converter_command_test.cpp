// The headless command, run in this process as the program runs it, on a temporary folder.

#include "common/encoding.h"
#include "common/file_system.h"
#include "converter/cli/converter_commands.h"
#include "converter/core/examples.h"
#include "converter/core/layout_table.h"
#include "converter/core/row_conversion.h"
#include "converter/core/source_files.h"
#include "json/json_doc.h"
#include "tests/converter/core/failing_row.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gbk_text.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace goods::converter {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::gbk;
using test::TemporaryFolder;
using test::writeBytes;

// What one run of the command line left behind. runConverter fills the members by position, so
// their order here must match its return statement.
struct CommandResult {
    int exitStatus = -1;
    bool openWindow = false;
    std::string out;
    std::string err;
};

// Makes a folder the working folder for as long as it lives, so that relative paths are relative to it.
class WorkingFolder {
public:
    // The old folder is stored in the initializer list, before the body changes it. If the change
    // throws, the constructor fails and the destructor does not run, which is right because
    // nothing was changed.
    explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    // The overload with an error code reports failure without throwing, since an exception leaving
    // a destructor would end the whole test program. The working folder belongs to the process, so
    // two of these objects must nest and not overlap.
    ~WorkingFolder() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    // A copy would set the working folder back a second time, possibly after another object had
    // already changed it.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path previous_;
};

// Runs the command line (UTF-8 arguments, as the program gets them) in the scratch folder.
CommandResult runConverter(const std::vector<std::string>& arguments, const fs::path& scratch) {
    // Must come before the run, because relative arguments such as "inputs/gbk.txt" are resolved
    // against the working folder. It is undone when the function returns, so the tests themselves
    // reach the results through full paths.
    const WorkingFolder inScratch(scratch);
    std::ostringstream out;
    std::ostringstream err;
    const CommandLineOutcome outcome = runConverterCommandLine(arguments, out, err);
    return {outcome.exitStatus, outcome.openWindow, out.str(), err.str()};
}

// The arguments followed by more.
std::vector<std::string> operator+(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    // The left operand is taken by value and extended, so the caller's list stays as it was. At
    // the call the left side has to be spelled out as a std::vector, because a bare braced list
    // cannot be an operand.
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// A path as the converter's lines show it: UTF-8, a backslash (the separator of Windows) doubled.
std::string shownField(const fs::path& path) {
    std::string shown;
    // For example C:\out becomes C:\\out, while /tmp/out stays the same. Tabs and line breaks are
    // not handled here, so the test with such a name spells out its escapes itself.
    for (const char c : pathToUtf8(path)) shown += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return shown;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    // A line break at the end of the text adds no empty entry, and a last line without one still
    // counts: "a\nb\n" and "a\nb" both give two entries. An empty line in the middle is kept as an
    // empty string.
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// The name ends in 乗 on purpose. In GBK that character is the bytes 81 5C, and 5C is also the
// backslash, so in a GBK record it stands right before the closing quote. Code that scans byte by
// byte would take the quote as escaped and run past the end of the name.
const std::string pdd2Source =
    R"({"result":{"goods_id":1,"goods_name":"保温杯乗","gallery":[{"url":"m","type":1},{"url":"d","type":2}],)"
    R"("sku_list":[{"sku_id":9,"normal_price":3990,"group_price":4900}]}})";

class ConverterCommandTest : public ::testing::Test {
protected:
    // Declared before inputs, whose initializer calls folder.path(); members are initialized in
    // the order of their declaration.
    TemporaryFolder folder;
    fs::path inputs = folder.path() / "inputs";

    // Lays out one good product in several encodings, one broken file and one file with another
    // extension. Tests that pass the whole folder count on five reported files, in the order bad,
    // bom, gbk, utf16, utf8, so a file added here changes their expected lines.
    void SetUp() override {
        fs::create_directories(inputs);
        writeBytes(inputs / "gbk.txt", gbk(pdd2Source));
        writeBytes(inputs / "utf8.txt", pdd2Source);
        // The upper-case extension also checks that .TXT is listed like .txt.
        writeBytes(inputs / "bom.TXT", "\xEF\xBB\xBF" + pdd2Source);
        // FF FE is the little-endian byte-order mark. Each character then becomes its own byte
        // followed by a zero byte, "c" being 63 00. That holds for ASCII alone, which is why this
        // text has the name "cup" and no Chinese.
        std::string utf16 = "\xFF\xFE";
        for (const char c :
             std::string(R"({"result":{"goods_name":"cup","gallery":[{"type":1},{"type":2}],"sku_list":[{}]}})")) {
            utf16 += c;
            utf16 += '\0';
        }
        writeBytes(inputs / "utf16.txt", utf16);
        writeBytes(inputs / "bad.txt", "{\"result\":");
        // The content would convert, so nothing but the extension can keep this file out of the
        // results.
        writeBytes(inputs / "ignored.json", pdd2Source);
    }

    // The command line takes its arguments as UTF-8, so paths are converted here and not passed in
    // the system's own narrow encoding.
    static std::string path(const fs::path& p) { return pathToUtf8(p); }
};

TEST_F(ConverterCommandTest, ConvertsAFolderAndReportsEveryFileInOrder) {
    const fs::path out = folder.path() / "out";
    const CommandResult result =
        runConverter({"convert", "--format", "2", "--out", path(out), path(inputs)}, folder.path());
    // One failed input is enough for status 1, although the other four are converted and saved.
    // Status 2 is kept apart for runs that are refused before any conversion.
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    const std::vector<std::string> expected = {
        "bad.txt\tjson分析失败\tpdd格式2",
        "bom.TXT\t成功/保存成功→→[" + shownField(out / "bom.TXT") + "]\tpdd格式2",
        "gbk.txt\t成功/保存成功→→[" + shownField(out / "gbk.txt") + "]\tpdd格式2",
        "utf16.txt\t成功/保存成功→→[" + shownField(out / "utf16.txt") + "]\tpdd格式2",
        "utf8.txt\t成功/保存成功→→[" + shownField(out / "utf8.txt") + "]\tpdd格式2",
    };
    EXPECT_EQ(lines(result.out), expected);
    // The summary goes to the error stream, which leaves the output stream with exactly one line
    // per input for programs that read it.
    EXPECT_NE(result.err.find("converted 4 of 5, failed 1 (json分析失败: 1)"), std::string::npos) << result.err;

    // The record made from the GBK file serves as the yardstick: the UTF-8 inputs with and without
    // a byte-order mark hold the same product, so their records must match it byte for byte.
    const std::string fromGbk = fileBytes(out / "gbk.txt");
    EXPECT_NE(fromGbk.find(gbk("\"goodsName\":\"保温杯乗\"")), std::string::npos);
    EXPECT_EQ(fileBytes(out / "utf8.txt"), fromGbk) << "UTF-8 input is converted on import";
    EXPECT_EQ(fileBytes(out / "bom.TXT"), fromGbk) << "the byte-order mark is dropped";
    EXPECT_NE(fileBytes(out / "utf16.txt").find("\"goodsName\":\"cup\""), std::string::npos);
    EXPECT_FALSE(fs::exists(out / "bad.txt"));
    EXPECT_FALSE(fs::exists(out / "ignored.json"));
}

TEST_F(ConverterCommandTest, AFileThatRunsOutOfMemoryFailsAloneAndEveryLineAndTheSummaryArePrinted) {
    // Planted in this process: the row fails as one that runs out of memory.
    writeBytes(inputs / "huge.txt",
               R"({"result":{"goods_name":"fails-here","gallery":[{"type":1},{"type":2}],"sku_list":[{}]}})");
    // One job and two jobs take turns on the same inputs, each with an output folder of its own,
    // so records from the first round cannot hide a missing one in the second.
    for (const std::string jobs : {"1", "2"}) {
        const fs::path out = folder.path() / ("out" + jobs);
        // The mark is the goods_name of huge.txt, which no other input contains. The object lives
        // for one round of the loop and is set up anew for the next.
        const test::FailingRow failing("fails-here");
        const CommandResult result =
            runConverter({"convert", "--format", "2", "--jobs", jobs, "--out", path(out), path(inputs)}, folder.path());
        EXPECT_EQ(result.exitStatus, 1) << "some failed, with --jobs " << jobs;
        const std::vector<std::string> expected = {
            "bad.txt\tjson分析失败\tpdd格式2",
            "bom.TXT\t成功/保存成功→→[" + shownField(out / "bom.TXT") + "]\tpdd格式2",
            "gbk.txt\t成功/保存成功→→[" + shownField(out / "gbk.txt") + "]\tpdd格式2",
            "huge.txt\t内存不足|文件过大\tpdd格式2",
            "utf16.txt\t成功/保存成功→→[" + shownField(out / "utf16.txt") + "]\tpdd格式2",
            "utf8.txt\t成功/保存成功→→[" + shownField(out / "utf8.txt") + "]\tpdd格式2",
        };
        EXPECT_EQ(lines(result.out), expected) << jobs;
        // Six inputs, four saved: the two failures have different reasons, so the summary counts
        // each reason by itself, 1 and 1, and the total in front is 2.
        EXPECT_NE(result.err.find("converted 4 of 6, failed 2 (json分析失败: 1, 内存不足|文件过大: 1)"),
                  std::string::npos)
            << result.err;
        EXPECT_FALSE(fs::exists(out / "huge.txt")) << jobs;
        // Neighbours of the failed row must come out whole, so two records of the same product are
        // compared in full.
        EXPECT_EQ(fileBytes(out / "utf8.txt"), fileBytes(out / "gbk.txt")) << jobs;
    }
}

TEST_F(ConverterCommandTest, ParallelJobsGiveTheSameLinesAndTheSameBytes) {
    // Inputs with the same name in two folders: the first one saved keeps the record name, a later
    // one says why it was not saved (never two success lines for one file); a later one whose
    // earlier namesake failed is saved.
    fs::create_directories(folder.path() / "again");
    writeBytes(folder.path() / "again" / "gbk.txt", "{broken");
    writeBytes(folder.path() / "again" / "utf8.txt",
               gbk(R"({"result":{"goods_name":"第二","gallery":[{"type":1},{"type":2}],"sku_list":[{}]}})"));
    writeBytes(folder.path() / "again" / "bad.txt",
               gbk(R"({"result":{"goods_name":"第三","gallery":[{"type":1},{"type":2}],"sku_list":[{}]}})"));
    // The order matters: the files of "inputs" come first, so theirs are the earlier namesakes of
    // those in "again".
    const std::vector<std::string> sources = {path(inputs), path(folder.path() / "again")};

    const fs::path one = folder.path() / "one" / "records";
    const fs::path two = folder.path() / "two" / "records";
    const CommandResult sequential = runConverter(
        std::vector<std::string>{"convert", "--format", "pdd格式2", "--jobs", "1", "--out", path(one)} + sources,
        folder.path());
    const CommandResult parallel = runConverter(
        std::vector<std::string>{"convert", "--format", "pdd格式2", "--jobs", "2", "--out", path(two)} + sources,
        folder.path());
    ASSERT_EQ(sequential.exitStatus, 1);
    ASSERT_EQ(parallel.exitStatus, 1);
    // Five lines for the first folder, then three for the second. The first bad.txt failed and
    // left its name free, so the second is saved. The second gbk.txt fails in parsing and never
    // gets as far as saving. The second utf8.txt parses, but its name is already taken, so it
    // reports that in place of a path.
    const std::vector<std::string> expectedLines = {
        "bad.txt\tjson分析失败\tpdd格式2",
        "bom.TXT\t成功/保存成功→→[" + shownField(one / "bom.TXT") + "]\tpdd格式2",
        "gbk.txt\t成功/保存成功→→[" + shownField(one / "gbk.txt") + "]\tpdd格式2",
        "utf16.txt\t成功/保存成功→→[" + shownField(one / "utf16.txt") + "]\tpdd格式2",
        "utf8.txt\t成功/保存成功→→[" + shownField(one / "utf8.txt") + "]\tpdd格式2",
        "bad.txt\t成功/保存成功→→[" + shownField(one / "bad.txt") + "]\tpdd格式2",
        "gbk.txt\tjson分析失败\tpdd格式2",
        "utf8.txt\t成功/保存失败|与前面的文件同名\tpdd格式2",
    };
    EXPECT_EQ(lines(sequential.out), expectedLines);

    // The two runs may differ in nothing but the output folder, so that path is swapped in the
    // sequential text before comparing. The search continues from the place just replaced, and it
    // ends because the new path does not contain the old one.
    std::string expected = sequential.out;
    for (std::size_t at = expected.find(shownField(one)); at != std::string::npos;
         at = expected.find(shownField(one), at)) {
        expected.replace(at, shownField(one).size(), shownField(two));
    }
    EXPECT_EQ(parallel.out, expected);
    for (const char* name : {"gbk.txt", "utf8.txt", "bom.TXT", "utf16.txt", "bad.txt"}) {
        EXPECT_EQ(fileBytes(two / name), fileBytes(one / name)) << name;
    }
    // Names alone cannot tell which input wrote a record, so the product name does: 保温杯 comes from
    // the first folder, 第二 and 第三 from the second.
    EXPECT_NE(fileBytes(two / "utf8.txt").find(gbk("保温杯")), std::string::npos) << "the first saved record stays";
    EXPECT_NE(fileBytes(two / "bad.txt").find(gbk("第三")), std::string::npos);
    EXPECT_NE(fileBytes(two / "gbk.txt").find(gbk("保温杯")), std::string::npos)
        << "a failed later input keeps the earlier record";
}

TEST_F(ConverterCommandTest, NamesWithTabsAndLineBreaksKeepOneLinePerInput) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows file names hold no tabs, line breaks or backslashes";
#endif
    // The name holds a real tab, a real line break and a real backslash. Printed as it is, it
    // would split into extra fields and lines.
    const std::string oddName = "a\tb\nc\\d.txt";
    writeBytes(inputs / oddName, pdd2Source);
    const fs::path out = folder.path() / "out";
    // The command word is left out, so that the plain and the --json run can each put their own
    // beginning in front of the same arguments.
    const std::vector<std::string> arguments = {
        "--format", "2", "--out", path(out), path(inputs / oddName), path(inputs / "bad.txt")};

    const CommandResult plain = runConverter(std::vector<std::string>{"convert"} + arguments, folder.path());
    EXPECT_EQ(plain.exitStatus, 1) << plain.err;
    // The tab becomes \t, the line break \n and the backslash \\, each written as visible
    // characters. The same escapes apply to the name inside the record's path.
    const std::string escapedName = "a\\tb\\nc\\\\d.txt";
    EXPECT_EQ(lines(plain.out), (std::vector<std::string>{escapedName + "\t成功/保存成功→→[" + pathToUtf8(out) + "/" +
                                                              escapedName + "]\tpdd格式2",
                                                          "bad.txt\tjson分析失败\tpdd格式2"}));
    EXPECT_NE(fileBytes(out / oddName).find(gbk("保温杯乗")), std::string::npos);

    // The second run writes into the same output folder. A record left there by an earlier run
    // does not count as a namesake; that rule concerns inputs of one run.
    const CommandResult json = runConverter(std::vector<std::string>{"convert", "--json"} + arguments, folder.path());
    EXPECT_EQ(json.exitStatus, 1) << json.err;
    const std::vector<std::string> objects = lines(json.out);
    // Two objects on two lines show that the line break in the name is escaped inside the JSON
    // text too.
    ASSERT_EQ(objects.size(), 2u) << json.out;
    struct Expected {
        std::string name;
        std::string status;
        // Empty for an input that was not saved; its object must then still have the member
        // "record", with the value null.
        std::optional<std::string> record;
    };
    const std::vector<Expected> expected = {
        {oddName, "成功/保存成功→→[" + pathToUtf8(out / oddName) + "]", pathToUtf8(out / oddName)},
        {"bad.txt", "json分析失败", std::nullopt},
    };
    for (std::size_t i = 0; i < objects.size(); ++i) {
        JsonDoc object;
        // The values are compared after parsing, so the expected texts hold the raw name and path
        // and not their escaped form.
        ASSERT_TRUE(object.parse(objects[i])) << objects[i];
        EXPECT_EQ(object.textAt("name"), expected[i].name);
        EXPECT_EQ(object.textAt("status"), expected[i].status);
        EXPECT_EQ(object.textAt("layout"), "pdd格式2");
        if (expected[i].record) {
            EXPECT_EQ(object.textAt("record"), *expected[i].record);
        } else {
            EXPECT_EQ(object.typeAt("record"), JsonValueType::Null) << objects[i];
        }
    }
}

TEST_F(ConverterCommandTest, NamesGbkCannotHoldTravelAsTheyAreToTheRecords) {
    // Neither emoji exists in GBK, where each would become "?". Both files would then be called
    // e?.txt, and the second would be turned down as a namesake. Status 0 shows that the names are
    // kept apart.
    const fs::path emoji = folder.path() / "emoji";
    fs::create_directory(emoji);
    writeBytes(emoji / pathFromUtf8("e😀.txt"), pdd2Source);
    writeBytes(emoji / pathFromUtf8("e😁.txt"),
               gbk(R"({"result":{"goods_name":"第二","gallery":[{"type":1},{"type":2}],"sku_list":[{}]}})"));
    const fs::path out = folder.path() / pathFromUtf8("out😀");
    const CommandResult result =
        runConverter({"convert", "--json", "--format", "2", "--out", path(out), path(emoji)}, folder.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<std::string> objects = lines(result.out);
    ASSERT_EQ(objects.size(), 2u) << result.out;
    const std::vector<std::string> names = {"e😀.txt", "e😁.txt"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        JsonDoc object;
        ASSERT_TRUE(object.parse(objects[i])) << objects[i];
        EXPECT_EQ(object.textAt("name"), names[i]);
        EXPECT_EQ(object.textAt("record"), pathToUtf8(out / pathFromUtf8(names[i])));
    }
    // Each record must hold its own product, which also rules out that both were written to one
    // file in turn.
    EXPECT_NE(fileBytes(out / pathFromUtf8("e😀.txt")).find(gbk("保温杯乗")), std::string::npos);
    EXPECT_NE(fileBytes(out / pathFromUtf8("e😁.txt")).find(gbk("第二")), std::string::npos);
    // A folder with the replaced name would mean that the output path had passed through GBK on
    // its way.
    EXPECT_FALSE(fs::exists(folder.path() / "out?"));
}

// The bytes that hex digits, two per byte, stand for (POSIX names only: Windows names are Unicode).
[[maybe_unused]] std::string fromHex(const std::string& hex) {
    std::string bytes;
    // "65FE" gives the two bytes 65 and FE. An odd digit at the end is dropped, an empty text
    // gives no bytes, and a pair that does not begin with a hex digit makes std::stoi throw, which
    // fails the test.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST_F(ConverterCommandTest, JsonLinesNameFilesThatAreNoUtf8ByTheirBytes) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows file names are Unicode";
#else
    const fs::path odd = folder.path() / "odd";
    fs::create_directory(odd);
    // Both show as "e?.txt"; their bytes tell them apart. A third is UTF-8 and stays as it was.
    const std::vector<std::string> names = {"e\xFE.txt", "e\xFF.txt", "plain.txt"};
    for (const std::string& name : names) writeBytes(odd / name, pdd2Source);
    // A file whose name is no UTF-8 and whose content fails as well: its object needs the bytes of
    // the name but has no record to point to.
    writeBytes(odd / "f\xFF.txt", "{not json");
    const fs::path out = folder.path() / "out";
    const CommandResult result =
        runConverter({"convert", "--json", "--format", "2", "--out", out.string(), path(odd)}, folder.path());
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    const std::vector<std::string> objects = lines(result.out);
    ASSERT_EQ(objects.size(), 4u) << result.out;
    // A set drops equal entries, so four remain only if every line is different, even though two
    // of the names look the same when shown.
    EXPECT_EQ(std::set<std::string>(objects.begin(), objects.end()).size(), 4u) << "no two inputs share a line";
    const std::vector<std::string> inputNames = {"e\xFE.txt", "e\xFF.txt", "f\xFF.txt", "plain.txt"};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        JsonDoc object;
        ASSERT_TRUE(object.parse(objects[i])) << objects[i];
        const std::string& name = inputNames[i];
        const bool converted = name != "f\xFF.txt";
        // The plain name is compared as a whole line, so an extra member, a missing one or a
        // changed order would be noticed.
        if (name == "plain.txt") {
            // Every member as before, and no more.
            EXPECT_EQ(objects[i], R"({"name":"plain.txt","status":"成功/保存成功→→[)" + shownField(out) +
                                      R"(/plain.txt]","layout":"pdd格式2","record":")" + shownField(out) +
                                      R"(/plain.txt"})");
            continue;
        }
        // The empty path means the object itself. A converted file has name, nameHex, status,
        // layout, record and recordHex, which makes six; the failed one lacks recordHex, which
        // makes five.
        EXPECT_EQ(object.sizeAt(""), converted ? 6u : 5u) << objects[i];
        // The members of old, with "?" for the bytes that are no UTF-8 ...
        EXPECT_EQ(object.textAt("name"), name.substr(0, 1) + "?.txt") << objects[i];
        // ... and the bytes themselves, which name the files that are there.
        EXPECT_EQ(fromHex(object.textAt("nameHex")), name) << objects[i];
        EXPECT_TRUE(fs::is_regular_file(odd / fromHex(object.textAt("nameHex")))) << objects[i];
        if (converted) {
            // The decoded bytes must be the path of the record exactly, and the next check opens
            // the file by them. Its content equals that of plain.txt because both inputs hold the
            // same product.
            EXPECT_EQ(fromHex(object.textAt("recordHex")), (out / name).string()) << objects[i];
            EXPECT_EQ(fileBytes(fromHex(object.textAt("recordHex"))), fileBytes(out / "plain.txt")) << objects[i];
        } else {
            EXPECT_EQ(object.typeAt("record"), JsonValueType::Null) << objects[i];
            // None means that the member is absent, while Null above means that it is there
            // without a value. Readers of these lines can rely on "record" being present either
            // way.
            EXPECT_EQ(object.typeAt("recordHex"), JsonValueType::None) << objects[i];
        }
    }

    // A UTF-8 name in a folder that is none: the record's path comes with its bytes as well.
    const fs::path oddOut = folder.path() / "out\xFF";
    const CommandResult intoOdd = runConverter(
        {"convert", "--json", "--format", "2", "--out", oddOut.string(), path(odd / "plain.txt")}, folder.path());
    EXPECT_EQ(intoOdd.exitStatus, 0) << intoOdd.err;
    JsonDoc object;
    ASSERT_TRUE(object.parse(intoOdd.out)) << intoOdd.out;
    EXPECT_EQ(object.textAt("name"), "plain.txt");
    // The extra member appears for a name or a path that needs it: here the name is plain UTF-8
    // and just the folder is not, so nameHex is absent and recordHex is present.
    EXPECT_EQ(object.typeAt("nameHex"), JsonValueType::None) << intoOdd.out;
    EXPECT_EQ(fromHex(object.textAt("recordHex")), (oddOut / "plain.txt").string()) << intoOdd.out;
#endif
}

TEST_F(ConverterCommandTest, InputsThatCannotBeReadSaySoAndNeverBlock) {
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs and /dev/null are POSIX files; Windows has neither";
#else
    // One FIFO lies inside a folder that is passed and the other is named directly, because the
    // two are treated differently: the first is passed over in silence, the second gets a line of
    // its own.
    ASSERT_EQ(mkfifo((inputs / "listed-fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder.path() / "named-fifo.txt").c_str(), 0600), 0);
    writeBytes(folder.path() / "empty.txt", "");
    const fs::path out = folder.path() / "out";
    // A FIFO opened for reading would wait for a writer forever, and the test with it.
    const CommandResult result =
        runConverter({"convert", "--format", "2", "--out", path(out), path(folder.path() / "named-fifo.txt"),
                      "/dev/null", path(folder.path() / "empty.txt"), path(inputs)},
                     folder.path());
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    const std::vector<std::string> reported = lines(result.out);
    // Three inputs named one by one plus the five text files of the folder make eight; the FIFO in
    // the folder would have been a ninth.
    ASSERT_EQ(reported.size(), 8u) << result.out;
    // The last field is empty although --format was given, because a file that was not read has no
    // layout to report.
    EXPECT_EQ(reported[0], "named-fifo.txt\t读取失败\t");
    EXPECT_EQ(reported[1], "null\t读取失败\t");
    EXPECT_EQ(reported[2], "empty.txt\tjson分析失败\tpdd格式2") << "an empty file is read; it is no JSON";
    for (const std::string& line : reported) {
        EXPECT_EQ(line.find("listed-fifo"), std::string::npos) << "a FIFO in a folder is not listed";
    }
    // The new status belongs to unreadable files only.
    EXPECT_EQ(std::count_if(reported.begin(), reported.end(),
                            [](const std::string& line) { return line.find("读取失败") != std::string::npos; }),
              2);
#endif
}

TEST_F(ConverterCommandTest, ArgumentsStartingWithASlashArePathsOnEverySystem) {
    // CLI11 reads "/name" as an option on Windows; there it must stay a path like anywhere else.
    const fs::path out = folder.path() / "out";
    // The error message has to repeat the argument as typed. That shows it was looked up as a
    // path, since "/help" taken as an option would not end in this message.
    for (const std::string argument : {"/format", "/help", "/no-such-folder/x.txt"}) {
        const CommandResult result = runConverter({"convert", "--format", "2", "--out", path(out), argument}, folder.path());
        EXPECT_EQ(result.exitStatus, 2) << argument;
        EXPECT_NE(result.err.find("no such file or folder: " + argument), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << argument;
    }
}

TEST_F(ConverterCommandTest, AFileLargerThanTheConverterTakesFailsBeforeItIsRead) {
    // A hole of a gigabyte and a byte: it holds no blocks, and reading it whole would cost its size.
    const fs::path large = inputs / "large.txt";
    // The file starts as a product that converts, so its size is the one thing left that can make
    // it fail.
    writeBytes(large, pdd2Source);
    // A single byte above the limit, so the test follows the constant if that is changed.
    fs::resize_file(large, kLargestSourceBytes + 1);
    const fs::path out = folder.path() / "out";
    // The large file comes first, to show that refusing it does not stop the file after it.
    const CommandResult result = runConverter(
        {"convert", "--format", "2", "--out", path(out), path(large), path(inputs / "gbk.txt")}, folder.path());
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(lines(result.out), (std::vector<std::string>{
                                     "large.txt	内存不足|文件过大	",
                                     "gbk.txt	成功/保存成功→→[" + shownField(out / "gbk.txt") + "]	pdd格式2",
                                 }));
    EXPECT_NE(result.err.find("converted 1 of 2, failed 1 (内存不足|文件过大: 1)"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(out / "large.txt"));
}

TEST_F(ConverterCommandTest, OutputFolderHoldingTheInputsIsRefusedAndSourcesStay) {
    const std::string before = fileBytes(inputs / "gbk.txt");
    fs::create_directories(folder.path() / "link-parent");
    // Three spellings of one folder: the plain path, a detour through "..", and a name relative to
    // the working folder. Comparing the texts of the paths would catch just the first.
    std::vector<std::vector<std::string>> cases = {
        {"--out", path(inputs), path(inputs)},
        {"--out", path(inputs / ".." / "inputs"), path(inputs / "gbk.txt")},
        {"--out", "inputs", path(inputs / "gbk.txt")},
    };
    // Windows lets only privileged users make links; where it cannot, the other cases still run.
    std::error_code linkError;
    fs::create_directory_symlink(inputs, folder.path() / "link-parent" / "inputs-link", linkError);
#ifndef _WIN32
    ASSERT_FALSE(linkError) << linkError.message();
#endif
    if (!linkError) {
        cases.push_back({"--out", path(folder.path() / "link-parent" / "inputs-link"), path(inputs / "gbk.txt")});
    }
    // An input that is a link to a file in the output folder: its record would replace the file.
    fs::create_directories(folder.path() / "records-holding-a-target");
    // The output folder already holds gbk.txt, and the link below has the same name and points to
    // it. A record called gbk.txt would overwrite the very file that the input is read from.
    fs::copy_file(inputs / "gbk.txt", folder.path() / "records-holding-a-target" / "gbk.txt");
    fs::create_directories(folder.path() / "linked-inputs");
    std::error_code fileLinkError;
    fs::create_symlink(folder.path() / "records-holding-a-target" / "gbk.txt", folder.path() / "linked-inputs" / "gbk.txt",
                       fileLinkError);
    if (!fileLinkError) {
        cases.push_back({"--out", path(folder.path() / "records-holding-a-target"),
                         path(folder.path() / "linked-inputs" / "gbk.txt")});
        // The same link among many inputs of its folder, whose links are then read from a
        // listing of the folder instead of file by file.
        for (int i = 0; i < 40; ++i) {
            fs::copy_file(inputs / "gbk.txt", folder.path() / "linked-inputs" / ("copy-" + std::to_string(i) + ".txt"));
        }
        cases.push_back(
            {"--out", path(folder.path() / "records-holding-a-target"), path(folder.path() / "linked-inputs")});
    }
    for (const std::vector<std::string>& arguments : cases) {
        const std::string shown = ::testing::PrintToString(arguments);
        // A refusal is bad usage, status 2, and must come before the first conversion, hence the
        // empty output and the unchanged source after each case.
        const CommandResult result =
            runConverter(std::vector<std::string>{"convert", "--format", "2"} + arguments, folder.path());
        EXPECT_EQ(result.exitStatus, 2) << shown;
        EXPECT_NE(result.err.find("holds the inputs"), std::string::npos) << shown << "\n" << result.err;
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_EQ(fileBytes(inputs / "gbk.txt"), before) << shown;
    }
    // Another folder beside them is fine.
    EXPECT_EQ(
        runConverter({"convert", "--format", "2", "--out", path(folder.path() / "records"), path(inputs / "gbk.txt")},
                     folder.path())
            .exitStatus,
        0);
}

TEST_F(ConverterCommandTest, Utf8EncodingWritesUtf8Records) {
    const fs::path out = folder.path() / "out";
    const CommandResult result =
        runConverter({"convert", "--format", "2", "--encoding", "utf8", "--out", path(out), path(inputs / "gbk.txt")},
                     folder.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The expected text is used as it stands in this UTF-8 source, without gbk(). The input is
    // GBK, so the record's encoding follows the option and not the input.
    EXPECT_NE(fileBytes(out / "gbk.txt").find("\"goodsName\":\"保温杯乗\""), std::string::npos);
}

TEST_F(ConverterCommandTest, WithoutOutRecordsGoIntoTheDatedFolderOfTheHome) {
    const fs::path home = folder.path() / "home";
    const CommandResult result =
        runConverter({"convert", "--format", "2", "--home", path(home), path(inputs / "gbk.txt")}, folder.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const fs::path results = home / pathFromUtf8("转换成功目录");
    ASSERT_TRUE(fs::is_directory(results));
    // The home is new and has seen one run, so the first entry is the folder of that run. The path
    // is copied, as the iterator it comes from is gone after this statement.
    const fs::path dated = fs::directory_iterator(results)->path();
    EXPECT_TRUE(fs::exists(dated / "gbk.txt"));
    // The folder's name depends on the time of the run, so the command has to tell the user where
    // the records went.
    EXPECT_NE(result.err.find("records in " + pathToUtf8(dated)), std::string::npos) << result.err;
}

TEST_F(ConverterCommandTest, BadUsageFailsClearlyAndWritesNothing) {
    // A plain file where a folder would be needed: "a-file/sub" cannot be created beneath it.
    writeBytes(folder.path() / "a-file", "x");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The cases about an option's value name the existing inputs folder, so that the option is the
    // one thing wrong. Format 11 lies just past the last layout number, 10, and the message needs
    // to match in part only.
    const std::vector<Case> cases = {
        {{"convert", "--format", "2", path(folder.path() / "missing.txt")}, "no such file or folder"},
        {{"convert", "--format", "11", path(inputs)}, "unknown format"},
        {{"convert", "--format", "pdd格式99", path(inputs)}, "unknown format"},
        {{"convert", "--format", "2"}, "name at least one file or folder"},
        {{"convert", "--format", "2", "--jobs", "0", path(inputs)}, "--jobs"},
        {{"convert", "--format", "2", "--encoding", "latin1", path(inputs)}, "--encoding"},
        {{"convert", "--format", "2", "--out", path(folder.path() / "a-file" / "sub"), path(inputs)},
         "cannot create the output folder"},
        {{"frobnicate"}, "unknown command"},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.arguments);
        const CommandResult result = runConverter(c.arguments, folder.path());
        EXPECT_EQ(result.exitStatus, 2) << shown;
        // A mistake in the arguments must not be mixed up with an empty command line, which asks
        // for the window.
        EXPECT_FALSE(result.openWindow) << shown;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << shown << "\n" << result.err;
        EXPECT_EQ(result.out, "") << shown;
    }
    // No command is the window: the command line leaves it to the program, which prints this usage
    // where no window can open.
    const CommandResult window = runConverter({}, folder.path());
    EXPECT_TRUE(window.openWindow);
    EXPECT_EQ(window.out + window.err, "");
    EXPECT_NE(converterUsage().find("Usage: converter"), std::string::npos) << converterUsage();
}

TEST_F(ConverterCommandTest, OutputFolderMayHaveAnyNameAndNewNestedLevels) {
    // Relative to the working folder: a name shorter than three characters, nested new levels.
    for (const std::string out : {"o1", "x", "n1/n2/n3"}) {
        const CommandResult result =
            runConverter({"convert", "--format", "2", "--out", out, "inputs/gbk.txt"}, folder.path());
        EXPECT_EQ(result.exitStatus, 0) << out << "\n" << result.err;
        // The path is reported the way it was given, relative and not made absolute: for "o1" the
        // line shows o1/gbk.txt with the system's separator.
        EXPECT_EQ(lines(result.out), std::vector<std::string>{"gbk.txt\t成功/保存成功→→[" +
                                                              shownField(fs::path(out) / "gbk.txt") + "]\tpdd格式2"})
            << out;
        // By now runConverter has put the old working folder back, so the relative name has to be
        // joined to the scratch folder again.
        EXPECT_NE(fileBytes(folder.path() / out / "gbk.txt").find(gbk("保温杯乗")), std::string::npos) << out;
    }
    EXPECT_EQ(runConverter({"examples", "--out", "e2"}, folder.path()).exitStatus, 0);
    EXPECT_TRUE(fs::exists(folder.path() / "e2" / pathFromUtf8("格式1示例.txt")));
}

// The layout detection test compares every example's record under "auto" with its fixed layout;
// here the same goes once through the program: its lines and the files it writes.
TEST_F(ConverterCommandTest, AutomaticFormatPicksEachExamplesLayoutAndWritesItsRecord) {
    const fs::path examples = folder.path() / "examples";
    ASSERT_EQ(runConverter({"examples", "--out", path(examples)}, folder.path()).exitStatus, 0);
    const fs::path automatic = folder.path() / "automatic";
    // No --format is given here, so this also pins down that automatic detection is the default.
    const CommandResult result = runConverter({"convert", "--out", path(automatic), path(examples)}, folder.path());
    EXPECT_EQ(result.exitStatus, 1) << "example 5 does not convert";
    const std::vector<std::string> reported = lines(result.out);
    ASSERT_EQ(reported.size(), 10u) << result.out;
    // Entry number - 1 belongs to example number, so the order of this list must follow the
    // numbers of the examples.
    const std::vector<std::string> layoutNames = {"pdd格式1", "pdd格式2", "ks格式3", "ks格式4", "ks格式5",
                                                  "pdd格式6", "pdd格式7", "天梯转8", "tb格式9", "pdd格式10"};
    // The program seeds its random stock from the system, so these records differ from any other run.
    const std::set<int> withRandomStock = {6, 7, 10};
    for (int number = 1; number <= 10; ++number) {
        const std::string name = "格式" + std::to_string(number) + "示例.txt";
        // Lines are looked up by name and not by position, because in byte order 格式10示例.txt comes
        // before 格式1示例.txt. The tab after the name makes the match cover the whole first field.
        const auto line = std::find_if(reported.begin(), reported.end(),
                                       [&](const std::string& l) { return l.rfind(name + "\t", 0) == 0; });
        ASSERT_NE(line, reported.end()) << name;
        // The tab in front makes the whole last field count. It is checked for example 5 too: its
        // layout is recognized even though its conversion fails.
        EXPECT_TRUE(line->ends_with("\t" + layoutNames[static_cast<std::size_t>(number - 1)])) << *line;
        EXPECT_EQ(line->find("成功/保存成功") != std::string::npos, number != 5) << *line;
        EXPECT_EQ(fs::exists(automatic / pathFromUtf8(name)), number != 5) << name;
        // Example 5 has no record to compare, and random stock cannot be repeated. For those
        // examples the checks on line and file above are what is tested.
        if (number == 5 || withRandomStock.contains(number)) continue;
        // What "--format N" converts it to, in this process.
        const std::optional<int> fixedLayout = layoutIndexFromName(std::to_string(number));
        ASSERT_TRUE(fixedLayout.has_value()) << name;
        ReaderWorkspace workspace;
        ASSERT_EQ(convertRow(exampleText(number), *fixedLayout, workspace).outcome, RowConversion::Outcome::Record)
            << name;
        // The record built in memory must equal the file byte for byte, so writing it may add or
        // change nothing, not even a line break at the end.
        EXPECT_EQ(fileBytes(automatic / pathFromUtf8(name)), workspace.output) << name;
    }
}

TEST_F(ConverterCommandTest, AutomaticFormatWritesNoPinduoduoPageWithPricesInTheWrongUnit) {
    // A pdd格式7 page whose first SKU has no price yet (which alone looked like pdd格式10, and made
    // every fen price a yuan text: 3990 for 39.9), and a pdd格式10 page whose first price is a number.
    const fs::path pages = folder.path() / "pages";
    fs::create_directories(pages);
    const std::string gallery = R"("gallery":[{"url":"m","type":1},{"url":"d","type":2}])";
    // The first SKU has empty prices, so the unit has to be judged from the second: 3990 and 3590
    // are whole numbers in fen and must come out as 39.9 and 35.9.
    writeBytes(pages / "fen.txt", R"({"goods":{"goods_name":"cup",)" + gallery +
                                      R"(},"sku":[{"normal_price":"","group_price":"","specs":[]},)"
                                      R"({"normal_price":3990,"group_price":3590,"specs":[]}]})");
    // The prices disagree, one being the number 3990 and the other the text "39.9". The page is
    // then reported as not recognized, with an empty layout field, instead of being converted by a
    // guess.
    writeBytes(pages / "yuan.txt", R"({"goods":{"goods_name":"杯",)" + gallery +
                                       R"(},"sku":[{"normal_price":3990,"spec_keys":"a","spec_values":"b"},)"
                                       R"({"normal_price":"39.9","spec_keys":"a","spec_values":"b"}]})");
    const fs::path out = folder.path() / "out";
    const CommandResult result =
        runConverter({"convert", "--format", "auto", "--out", path(out), path(pages)}, folder.path());
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(lines(result.out), (std::vector<std::string>{
                                     "fen.txt\t成功/保存成功→→[" + shownField(out / "fen.txt") + "]\tpdd格式7",
                                     "yuan.txt\t未识别格式|请手动选择转换格式\t",
                                 }));
    const std::string record = fileBytes(out / "fen.txt");
    EXPECT_NE(record.find(R"("normalPrice":"39.9","groupPrice":"35.9")"), std::string::npos) << record;
    // The unconverted number must not appear anywhere in the record, which would catch a price
    // left in fen in some other member as well.
    EXPECT_EQ(record.find("3990"), std::string::npos) << record;
    EXPECT_FALSE(fs::exists(out / "yuan.txt"));
}

TEST_F(ConverterCommandTest, ExamplesCommandWritesTheExampleFiles) {
    const fs::path out = folder.path() / "examples";
    const CommandResult result = runConverter({"examples", "--out", path(out)}, folder.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(fs::exists(out / pathFromUtf8("格式1示例.txt")));
    EXPECT_TRUE(fs::exists(out / pathFromUtf8("格式10示例.txt")));
    // Feeds a written example back into the converter, so the files are shown to be usable input
    // and not merely to exist.
    const CommandResult converted = runConverter({"convert", "--format", "1", "--out", path(folder.path() / "records"),
                                                  path(out / pathFromUtf8("格式1示例.txt"))},
                                                 folder.path());
    EXPECT_EQ(converted.exitStatus, 0) << converted.err;
}

}  // namespace
}  // namespace goods::converter
