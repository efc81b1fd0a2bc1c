/*
 * Runs the command-line client inside the test process against a simulated service on the loopback
 * address, and checks exit status, printed output, error text and the requests that arrived. A
 * test takes an Invocation from signedIn, changes its environment, input or limits, calls run and
 * reads the results back from the same object. Where a test needs a reply the simulator does not
 * give, FixedService or a RawHttpServer stands in and LINKCLIENT_PORT is pointed at it. The
 * expected status is 0 for success, 1 when the service or the disk fails the run, and 2 for
 * arguments, input or settings that cannot be used.
 */
#include "linkclient/cli/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/compression.h"
#include "common/encoding.h"
#include "common/file_system.h"
#include "common/text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/simulated_service.h"
#include "tests/support/temporary_folder.h"

namespace goods::linkclient {
namespace {

using namespace std::chrono_literals;
using test::SimulatedService;
using test::TemporaryFolder;

// Ends right after "id=", so a test makes a valid link by appending a goods id; that id comes back
// as the first column of the row submit prints.
const std::string kLink = "https://app.kwaixiaodian.com/page/kwaishop-goods-detail-h5-vue/detail?id=";

// One run of the program in-process, with its streams and environment in memory.
struct Invocation {
    // A name missing from the map reads as unset, while a name mapped to "" reads as set but
    // empty. The tests rely on the difference: an erased LINKCLIENT_PORT lets the settings file
    // speak, an empty one is a usage error.
    std::map<std::string, std::string> environment;
    std::string input;
    std::vector<std::pair<std::string, bool>> questions;  // prompt, secret
    std::map<std::string, std::string> answers;           // prompt -> answer; none: no terminal
    std::string output;
    std::string errors;
    bool windowAsked = false;
    // Starts at the program's own limit, so a test that leaves it alone runs under the real
    // budget; the export test lowers it to make a small reply pass the limit.
    std::size_t replyBudgetBytes = kServiceReplyBudgetBytes;
    ServiceDeadlines deadlines{};

    // Feeds input to the program and copies what it printed into output and errors once it has
    // returned. These two and windowAsked are overwritten by a further run, but questions keeps
    // growing, so the tests use a fresh Invocation for each run they check.
    int run(const std::vector<std::string>& arguments) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        // The environment and terminal callbacks read this object's maps, so the variables and
        // answers they give are those the test set, not those of the machine. With no progress bar
        // the error text can be compared word for word, and the one-millisecond row pause keeps
        // runs of several rows quick.
        CommandContext context{
            .input = in,
            .output = out,
            .errors = err,
            .environment = [this](const char* name) -> std::optional<std::string> {
                const auto found = environment.find(name);
                if (found == environment.end()) return std::nullopt;
                return found->second;
            },
            .askTerminal = [this](std::string_view prompt, bool secret) -> std::optional<std::string> {
                // Noted before the answer is looked up, so a prompt that gets no answer is still
                // on record.
                questions.emplace_back(prompt, secret);
                const auto found = answers.find(std::string(prompt));
                if (found == answers.end()) return std::nullopt;
                return found->second;
            },
            .progressBar = false,
            .rowPause = 1ms,
            .replyBudgetBytes = replyBudgetBytes,
            .deadlines = deadlines,
        };
        const CommandLineOutcome outcome = runLinkclientCommandLine(arguments, context);
        output = out.str();
        errors = err.str();
        windowAsked = outcome.openWindow;
        return outcome.exitStatus;
    }
};

// GoogleTest builds a new fixture object for each test, so the simulator starts without
// submissions, requests or spent points, and exact counts hold whatever order the tests run in.
class LinkclientCommands : public ::testing::Test {
protected:
    // Gives a copy that already has the right account, host and port, so a test spoils just the
    // one setting it is about and leaves later calls unaffected. The port is that of the fixture's
    // simulator; a test with a server of its own must overwrite LINKCLIENT_PORT afterwards.
    Invocation signedIn() const {
        Invocation invocation;
        invocation.environment = {{"LINKCLIENT_USER", test::kAccountNameUtf8},
                                  {"LINKCLIENT_PASSWORD", test::kAccountPasswordUtf8},
                                  {"LINKCLIENT_HOST", "127.0.0.1"},
                                  {"LINKCLIENT_PORT", std::to_string(service.simulator.port())},
                                  {"HOME", home.path().string()}};
        return invocation;
    }

    SimulatedService service;
    TemporaryFolder home;
};

// The line counts in the tests rest on the final line feed adding no empty last element: a batch
// number and three rows, each ended by a line feed, make four lines.
std::vector<std::string> lines(const std::string& text) { return splitText(text, "\n"); }

TEST_F(LinkclientCommands, SubmitPrintsTheBatchNumberThenOneLinePerRow) {
    Invocation invocation = signedIn();
    // Mixes the line ends on purpose: CR LF, a bare LF, a line that is no link, and a last line
    // without any line end. The three links must get through without a stray CR in the goods id,
    // and the bad line must be passed over without failing the run.
    invocation.input = kLink + "111\r\n" + kLink + "222\n" + "not a link\n" + kLink + "333";
    EXPECT_EQ(invocation.run({"submit", "-"}), 0) << invocation.errors;

    const std::vector<std::string> printed = lines(invocation.output);
    ASSERT_EQ(printed.size(), 4u);
    const std::string batch = printed[0];
    EXPECT_EQ(batch.size(), 13u);
    EXPECT_EQ(printed[1], "111\t提交成功 111");
    EXPECT_EQ(printed[2], "222\t提交成功 222");
    EXPECT_EQ(printed[3], "333\t提交成功 333");
    const std::vector<sim::Submission> submissions = service.simulator.submissions();
    ASSERT_EQ(submissions.size(), 3u);
    // The number printed first has to be the one the service was given with each row, since it is
    // what a user later hands to export or --batch.
    for (const sim::Submission& submission : submissions) EXPECT_EQ(submission.batchNumber, batch);
}

TEST_F(LinkclientCommands, SubmitReadsAFileAndReportsRowsWithoutReply) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "links.txt";
    // A UTF-8 file with its byte-order mark, as editors on Windows save it.
    test::writeBytes(file, "\xEF\xBB\xBF" + kLink + "1\n" + kLink + "2\n");

    Invocation invocation = signedIn();
    // The port and the signed-in environment are taken while the simulator still runs; after the
    // stop nothing answers there, and the message has to name that very address.
    const int port = service.simulator.port();
    service.simulator.stop();
    EXPECT_EQ(invocation.run({"submit", file.string()}), 1);
    // The batch number and one line for each of the two rows are printed even though no reply
    // came, so the user can still match rows to links.
    EXPECT_EQ(lines(invocation.output).size(), 3u);
    EXPECT_NE(invocation.errors.find("2 of 2 rows got no reply from the service at 127.0.0.1:" + std::to_string(port)),
              std::string::npos);
}

std::size_t submissionsOf(const sim::ServiceSimulator& simulator, const std::string& goodsId) {
    // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
    std::size_t count = 0;
    for (const sim::Submission& submission : simulator.submissions()) count += submission.goodsId == goodsId;
    return count;
}

// Repeating a submit under its old batch number must not send a goods id twice. The first run
// records 111 and 222 under the batch; the repeat names 111, 333 and 222, so 333 alone goes out
// and "2 of 3" are reported as recorded already.
TEST_F(LinkclientCommands, SubmitWithBatchSendsOnlyTheGoodsIdsNotYetRecordedUnderIt) {
    Invocation first = signedIn();
    first.input = kLink + "111\n" + kLink + "222\n";
    ASSERT_EQ(first.run({"submit", "-"}), 0) << first.errors;
    const std::string batch = lines(first.output)[0];
    // Another batch holding 333 must not count for this one.
    Invocation other = signedIn();
    other.input = kLink + "333\n";
    ASSERT_EQ(other.run({"submit", "-"}), 0) << other.errors;

    Invocation again = signedIn();
    again.input = kLink + "111\n" + kLink + "333\n" + kLink + "222\n";
    EXPECT_EQ(again.run({"submit", "-", "--batch", batch}), 0) << again.errors;

    EXPECT_EQ(lines(again.output), (std::vector<std::string>{batch, "333\t提交成功 333"}));
    EXPECT_EQ(again.errors, "linkclient: 2 of 3 goods ids were recorded under batch " + batch +
                                " already and were not sent again\n");
    EXPECT_EQ(submissionsOf(service.simulator, "111"), 1u);
    EXPECT_EQ(submissionsOf(service.simulator, "222"), 1u);
    const std::vector<sim::Submission> submissions = service.simulator.submissions();
    // Two from the first run, one for 333 under the other batch and one for 333 under the first
    // batch make four. A fifth would mean that a recorded id was sent again; three would mean that
    // the other batch's 333 was taken for this one's.
    ASSERT_EQ(submissions.size(), 4u);
    EXPECT_EQ(submissions.back().goodsId, "333");
    EXPECT_EQ(submissions.back().batchNumber, batch);
}

// Each case hands in three links but allows a single request. Plain submit spends it on the first
// row, whose refusal ends the run; with --batch it goes to fetching the records, and without them
// no row may be sent, since nobody could tell which ids are there already.
TEST_F(LinkclientCommands, SubmitStopsAtARefusedAccountAndBatchNeedsTheRecords) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        const char* password;  // none: the right one
        sim::Mode mode;
        std::size_t requests;  // how many reached the service
        std::vector<std::string> output;  // after the batch number
        std::string errors;
    } cases[] = {
        {"a wrong password stops the run at its first reply", {"submit", "-"}, "wrong", sim::Mode::Normal, 1,
         {"111\t账号或密码错误"},
         "linkclient: the service refused the account (wrong account name or password); nothing more was sent\n"},
        {"a wrong password refuses the records of --batch", {"submit", "-", "--batch", "ABC0123456789"}, "wrong",
         sim::Mode::Normal, 1, {},
         "linkclient: the service answered: 账号或密码错误\nlinkclient: without the records nothing was sent\n"},
        {"--batch without records sends nothing", {"submit", "-", "--batch", "ABC0123456789"}, nullptr,
         sim::Mode::Refuse, 1, {},
         "linkclient: the service answered: 服务维护中，请稍后再试\n"
         "linkclient: without the records nothing was sent\n"},
    };
    for (const auto& c : cases) {
        // A simulator for each case keeps the request count starting at zero and the refusing mode
        // from leaking into the next case.
        SimulatedService own;
        own.simulator.setBehaviour({.mode = c.mode});
        Invocation invocation = signedIn();
        invocation.environment["LINKCLIENT_PORT"] = std::to_string(own.simulator.port());
        if (c.password != nullptr) invocation.environment["LINKCLIENT_PASSWORD"] = c.password;
        invocation.input = kLink + "111\n" + kLink + "222\n" + kLink + "333\n";

        EXPECT_EQ(invocation.run(c.arguments), 1) << c.what;

        EXPECT_EQ(own.simulator.requests().size(), c.requests) << c.what;
        // The refused request is counted among the requests but recorded no submission, so a wrong
        // password leaves nothing behind at the service.
        EXPECT_TRUE(own.simulator.submissions().empty()) << c.what;
        const std::vector<std::string> printed = lines(invocation.output);
        // An empty expectation means that not even the batch number was printed, so the raw output
        // is checked here; the other branch needs at least that first line before it can skip it.
        if (c.output.empty()) {
            EXPECT_TRUE(invocation.output.empty()) << c.what;
        } else {
            ASSERT_FALSE(printed.empty()) << c.what;
            EXPECT_EQ(std::vector<std::string>(printed.begin() + 1, printed.end()), c.output) << c.what;
        }
        EXPECT_EQ(invocation.errors, c.errors) << c.what;
    }
}

// Input without a single usable link and a file that cannot be read both end with status 2, and
// the first is answered with the expected link format. The simulator's empty request list shows
// that the input is judged before the service is contacted.
TEST_F(LinkclientCommands, SubmitWithoutLinksShowsTheFormat) {
    Invocation invocation = signedIn();
    invocation.input = "https://elsewhere.example/?id=1\n";
    EXPECT_EQ(invocation.run({"submit", "-"}), 2);
    EXPECT_NE(invocation.errors.find("格式错误\nks格式：https://app.kwaixiaodian.com/page/kwaishop-goods-detail-h5-vue/"
                                     "detail?id=XXXXXXXXXX"),
              std::string::npos);
    EXPECT_TRUE(service.simulator.requests().empty());

    Invocation missing = signedIn();
    EXPECT_EQ(missing.run({"submit", (home.path() / "no such file").string()}), 2);
    EXPECT_NE(missing.errors.find("cannot read"), std::string::npos);
}

// Two submitted rows cost two points: a fresh account shows 100 elsewhere in these tests, here 98.
// The table is a header and two rows, with a running number first and the batch number in the last
// column, while --json prints the same records as an array without the running number.
TEST_F(LinkclientCommands, PointsAndRecords) {
    Invocation submit = signedIn();
    submit.input = kLink + "1\n" + kLink + "2\n";
    ASSERT_EQ(submit.run({"submit", "-"}), 0);
    const std::string batch = lines(submit.output)[0];

    Invocation points = signedIn();
    EXPECT_EQ(points.run({"points"}), 0);
    EXPECT_EQ(points.output, "剩余积分：98\n");

    Invocation records = signedIn();
    EXPECT_EQ(records.run({"records"}), 0);
    const std::vector<std::string> table = lines(records.output);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0], "序号\t商品id\t状态\t排队状态\t时间\t批次编号");
    EXPECT_TRUE(table[1].starts_with("1\t1\t解析成功\t0\t")) << table[1];
    EXPECT_TRUE(table[2].ends_with("\t" + batch)) << table[2];

    Invocation json = signedIn();
    EXPECT_EQ(json.run({"records", "--json"}), 0);
    EXPECT_TRUE(json.output.starts_with("[{\"id\":\"1\",\"type\":\"解析成功\",\"nuo\":\"0\",\"times\":\""))
        << json.output;
    EXPECT_NE(json.output.find("\"number\":\"" + batch + "\"}]"), std::string::npos) << json.output;
}

TEST_F(LinkclientCommands, RefusalsAndSilenceAreClearFailures) {
    Invocation wrong = signedIn();
    wrong.environment["LINKCLIENT_PASSWORD"] = "wrong";
    EXPECT_EQ(wrong.run({"records"}), 1);
    EXPECT_EQ(wrong.errors, "linkclient: the service answered: 账号或密码错误\n");

    Invocation unknown = signedIn();
    TemporaryFolder folder;
    EXPECT_EQ(unknown.run({"export", "NOPE", "--to", folder.path().string()}), 1);
    // A batch the service does not know is answered with a JSON error instead of an export, and
    // that text is passed on as it came.
    EXPECT_EQ(unknown.errors, "linkclient: the service answered: {\"code\":404,\"msg\":\"批次不存在\"}\n");

    const int port = service.simulator.port();
    service.simulator.stop();
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"points"}, {"records"}, {"export", "X", "--to", folder.path().string()}}) {
        // The environment is built after the stop here, so the simulator's port() has to keep
        // giving the old number for the message to match.
        Invocation silent = signedIn();
        EXPECT_EQ(silent.run(command), 1) << command[0];
        EXPECT_NE(silent.errors.find("no reply from the service at 127.0.0.1:" + std::to_string(port)),
                  std::string::npos)
            << silent.errors;
    }
}

// A service that answers a byte at a time is given up at the deadline, and each command says so.
TEST_F(LinkclientCommands, RepliesThatNeverFinishEndAtTheDeadline) {
    // The 500-byte body needs about ten seconds at 20 ms a byte, far beyond both deadlines set
    // below. Since bytes keep arriving, a limit on silence alone would not end the wait; the
    // deadline has to cover the whole reply. The body is made of digits, so what is refused is the
    // slowness and not the content.
    test::RawHttpServer dripping(
        [](const std::string&) { return test::RawHttpServer::response("HTTP/1.1 200 OK", "", std::string(500, '1')); },
        {.pauseBetweenBytes = 20ms});
    TemporaryFolder folder;
    const struct {
        std::vector<std::string> command;
        std::string errorsHold;
    } cases[] = {
        {{"points"}, "linkclient: the service's reply did not come whole within 250 ms; it was abandoned\n"},
        {{"records"}, "linkclient: the service's reply did not come whole within 250 ms; it was abandoned\n"},
        {{"submit", "-"}, "1 of 1 rows were abandoned: the reply did not come whole within 250 ms\n"},
        {{"export", "B", "--to", folder.path().string()},
         "linkclient: the service's export reply did not come whole within 1 s; it was abandoned and nothing was "
         "written\n"},
    };
    for (const auto& c : cases) {
        Invocation invocation = signedIn();
        invocation.environment["LINKCLIENT_PORT"] = std::to_string(dripping.port());
        // Two different limits show which one a command obeys: points, records and submit report
        // 250 ms, export reports 1 s.
        invocation.deadlines = {.query = 250ms, .exportBatch = 1s};
        invocation.input = kLink + "7\n";
        EXPECT_EQ(invocation.run(c.command), 1) << c.command[0];
        EXPECT_NE(invocation.errors.find(c.errorsHold), std::string::npos) << c.command[0] << "\n" << invocation.errors;
    }
    // The abandoned export must leave nothing in the folder, not even an empty or partial file.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(LinkclientCommands, ExportWritesIntoTheFolderWithoutPausing) {
    std::vector<sim::ExportItem> items;
    for (int i = 1; i <= 50; ++i) items.push_back({std::to_string(i), "content " + std::to_string(i)});
    // An id from the service becomes a file name, so a path separator in it must not lead out of
    // the target folder. The slash is turned into an underscore and "../outside" ends up as
    // ".._outside.txt" inside the folder.
    items.push_back({"../outside", "kept in"});
    service.simulator.setExportItems("ABC0123456789", items);
    TemporaryFolder folder;
    // Neither "new" nor "folder" exists yet, so the export has to create both levels.
    const std::filesystem::path target = folder.path() / "new" / "folder";

    Invocation invocation = signedIn();
    EXPECT_EQ(invocation.run({"export", "ABC0123456789", "--to", target.string()}), 0) << invocation.errors;
    EXPECT_EQ(invocation.output, "导出成功，已保存至[" + target.string() + "]\n");
    EXPECT_NE(invocation.errors.find("51 of 51 files written"), std::string::npos);
    EXPECT_EQ(test::fileBytes(target / "50.txt"), "content 50");
    EXPECT_EQ(test::fileBytes(target / ".._outside.txt"), "kept in");
    // This is the place "../outside" would name if its slash were kept.
    EXPECT_FALSE(std::filesystem::exists(target.parent_path() / "outside.txt"));
}

TEST_F(LinkclientCommands, ExportConvertTurnsThisExportsFilesIntoRecords) {
    const std::string batch = "ABC0123456789";
    const std::string recordsName = "转换成功目录";
    // The folder differs from case to case, so the expected texts carry the mark <records>, which
    // is replaced by the real path before comparing. In each of the three cases the export itself
    // succeeds and prints its line; the exit status then depends on the conversion, and one file
    // that fails is enough for 1.
    const struct {
        const char* what;
        std::vector<sim::ExportItem> items;
        bool folderBlocked;
        int exitStatus;
        std::vector<std::string> outputAfterExport;  // {} when nothing more is printed
        std::string errorsHold;
    } cases[] = {
        {"every file converts",
         {{"1001", sim::sampleGoodsContent("1001")}, {"1002", sim::sampleGoodsContent("1002")}},
         false,
         0,
         {"转换成功 2 条，失败 0 条", "已保存至[<records>]"},
         "2 of 2 files converted"},
        {"a file that is no goods data",
         {{"1001", sim::sampleGoodsContent("1001")}, {"broken", "not json"}},
         false,
         1,
         {"转换成功 1 条，失败 1 条：json分析失败 1 条", "已保存至[<records>]"},
         "linkclient: broken.txt: json分析失败\n"},
        {"the records folder cannot be made",
         {{"1001", sim::sampleGoodsContent("1001")}},
         true,
         1,
         {},
         "cannot make the records folder <records>\n"},
    };
    for (const auto& c : cases) {
        service.simulator.setExportItems(batch, c.items);
        TemporaryFolder folder;
        const std::filesystem::path records = folder.path() / goods::pathFromUtf8(recordsName);
        // A file of an earlier export: the conversion leaves it alone.
        test::writeBytes(folder.path() / "stale.txt", sim::sampleGoodsContent("7"));
        // A plain file already holding the folder's name makes creating the folder fail.
        if (c.folderBlocked) test::writeBytes(records, "in the way");

        Invocation invocation = signedIn();
        EXPECT_EQ(invocation.run({"export", batch, "--to", goods::pathToUtf8(folder.path()), "--convert"}), c.exitStatus)
            << c.what << "\n" << invocation.errors;

        std::vector<std::string> expected = {"导出成功，已保存至[" + goods::pathToUtf8(folder.path()) + "]"};
        for (const std::string& line : c.outputAfterExport) {
            expected.push_back(replaceAll(line, "<records>", goods::pathToUtf8(records), true));
        }
        EXPECT_EQ(lines(invocation.output), expected) << c.what;
        EXPECT_NE(invocation.errors.find(replaceAll(c.errorsHold, "<records>", goods::pathToUtf8(records), true)),
                  std::string::npos)
            << c.what << "\n" << invocation.errors;
        // Holds in the blocked case too, where records is a plain file and nothing can exist
        // beneath it.
        EXPECT_FALSE(std::filesystem::exists(records / "stale.txt")) << c.what;
        if (!c.folderBlocked) {
            // A converted file begins with this nesting of store, initDataObj and goods, so the
            // check tells a converted record from a mere copy of the exported text. The file that
            // was not JSON must leave no record at all.
            EXPECT_TRUE(test::fileBytes(records / "1001.txt").starts_with("{\"store\":{\"initDataObj\":{\"goods\":"))
                << c.what;
            EXPECT_FALSE(std::filesystem::exists(records / "broken.txt")) << c.what;
        }
    }
}

TEST_F(LinkclientCommands, AccountIsAskedOnTheTerminalAndNeverPrinted) {
    Invocation asked = signedIn();
    asked.environment.erase("LINKCLIENT_USER");
    asked.environment.erase("LINKCLIENT_PASSWORD");
    asked.answers = {{"Account name: ", test::kAccountNameUtf8}, {"Password: ", test::kAccountPasswordUtf8}};
    EXPECT_EQ(asked.run({"points"}), 0) << asked.errors;
    // Checks the order of the two prompts as well as the flags: the password must be asked as a
    // secret, so that the terminal can hide it, and the account name must not.
    EXPECT_EQ(asked.questions,
              (std::vector<std::pair<std::string, bool>>{{"Account name: ", false}, {"Password: ", true}}));
    EXPECT_EQ(asked.output, "剩余积分：100\n");

    // The account name is still set, but there is no password and no answer to the prompt, which
    // stands for a program without a terminal. Half an account is no account, so the run ends with
    // status 2.
    Invocation noTerminal = signedIn();
    noTerminal.environment.erase("LINKCLIENT_PASSWORD");
    EXPECT_EQ(noTerminal.run({"points"}), 2);
    EXPECT_NE(noTerminal.errors.find("no account"), std::string::npos);

    // Whatever happens, the password shows nowhere, not even encoded.
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"points"}, {"records"}, {"records", "--json"}, {"submit", "-"}, {"points", "--port", "1"}}) {
        // The exit status is not looked at, because what counts is that neither stream shows the
        // password, whether the command works or not. The second search looks for a
        // percent-encoded piece, %26 being the ampersand in a URL.
        Invocation invocation = signedIn();
        invocation.input = kLink + "5\n";
        invocation.run(command);
        for (const std::string* text : {&invocation.output, &invocation.errors}) {
            EXPECT_EQ(text->find(test::kAccountPasswordUtf8), std::string::npos) << *text;
            EXPECT_EQ(text->find("p%26w"), std::string::npos) << *text;
        }
    }
}

// Wrong arguments are turned down before anything is sent, with one line on the error stream that
// names the culprit. A password on the command line is refused in both spellings, "--password x"
// and "--password=x". 70000 fails because a TCP port ends at 65535.
TEST_F(LinkclientCommands, UsageErrors) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"fly"}, "unknown command fly (see linkclient --help)"},
        {{"submit"}, "FILE is required (see linkclient submit --help)"},
        {{"points", "extra"}, "not expected: extra (see linkclient points --help)"},
        {{"export", "B"}, "--to is required (see linkclient export --help)"},
        {{"points", "--to", "x"}, "--to"},
        {{"points", "--json"}, "--json"},
        {{"points", "--password", "x"}, "never from the command line"},
        {{"points", "--password=x"}, "never from the command line"},
        {{"points", "--port"}, "--port"},
        {{"points", "--verbose"}, "--verbose"},
        {{"points", "--port", "70000"}, "is not a port"},
        {{"points", "--host", "a/b"}, "is not a host name"},
    };
    for (const auto& c : cases) {
        Invocation invocation = signedIn();
        EXPECT_EQ(invocation.run(c.arguments), 2) << c.message;
        EXPECT_NE(invocation.errors.find(c.message), std::string::npos) << invocation.errors;
        // One line names the problem; nothing goes to the output.
        EXPECT_EQ(std::count(invocation.errors.begin(), invocation.errors.end(), '\n'), 1) << invocation.errors;
        EXPECT_EQ(invocation.output, "");
        EXPECT_FALSE(invocation.windowAsked);
        EXPECT_TRUE(service.simulator.requests().empty());
    }
}

// Help and version go to the output and end with status 0 without contacting the service. No
// arguments at all is the request to open the window: run then prints nothing and merely reports
// the wish through windowAsked.
TEST_F(LinkclientCommands, HelpVersionAndTheWindow) {
    const struct {
        std::vector<std::string> arguments;
        std::string printed;
    } cases[] = {
        {{"--help"}, "Usage: linkclient [OPTIONS] [SUBCOMMAND]"},
        {{"export", "--help"}, "Usage: linkclient export [OPTIONS] BATCH"},
        {{"export", "--help"}, "--convert"},
        {{"records", "-h"}, "--json"},
        {{"--version"}, "linkclient "},
    };
    for (const auto& c : cases) {
        Invocation invocation = signedIn();
        EXPECT_EQ(invocation.run(c.arguments), 0) << c.printed;
        EXPECT_NE(invocation.output.find(c.printed), std::string::npos) << invocation.output;
        EXPECT_FALSE(invocation.windowAsked);
    }
    Invocation nothing = signedIn();
    nothing.run({});
    EXPECT_TRUE(nothing.windowAsked);
    EXPECT_EQ(nothing.output + nothing.errors, "");
    EXPECT_TRUE(service.simulator.requests().empty());
}

TEST_F(LinkclientCommands, HostFromTheSettingsFileTheEnvironmentOrTheCommandLine) {
    const std::string port = std::to_string(service.simulator.port());
    TemporaryFolder folder;
    const std::filesystem::path settings = folder.path() / "settings.ini";
    test::writeBytes(settings, "host = 127.0.0.1\nport = " + port + "\n");

    // With host and port erased from the environment, the settings file is the sole source left
    // for both, so a successful run shows that it was read.
    Invocation fromFile = signedIn();
    fromFile.environment.erase("LINKCLIENT_HOST");
    fromFile.environment.erase("LINKCLIENT_PORT");
    fromFile.environment["LINKCLIENT_SETTINGS"] = settings.string();
    EXPECT_EQ(fromFile.run({"points"}), 0) << fromFile.errors;

    // The command line wins over the environment, which wins over the file.
    Invocation overridden = signedIn();
    overridden.environment["LINKCLIENT_HOST"] = "no-such-host.invalid";
    overridden.environment["LINKCLIENT_SETTINGS"] = settings.string();
    EXPECT_EQ(overridden.run({"points", "--host", "127.0.0.1", "--port=" + port}), 0) << overridden.errors;

    // Without the variable, a settings file or --host there is no host left, and the program says
    // so with status 2 instead of assuming one.
    Invocation none = signedIn();
    none.environment.erase("LINKCLIENT_HOST");
    EXPECT_EQ(none.run({"points"}), 2);
    EXPECT_NE(none.errors.find("no service host"), std::string::npos);
}

// A settings file that is a folder stops the run even when the port is given twice elsewhere. A
// bad port line stops it just when that line is needed: with --port or LINKCLIENT_PORT the run
// succeeds, yet the errors still mention the line.
TEST_F(LinkclientCommands, SettingsThatCannotBeUsedAreUsageErrors) {
    const std::string port = std::to_string(service.simulator.port());
    TemporaryFolder folder;
    const std::filesystem::path folderNamed = folder.path() / "settings.ini";
    std::filesystem::create_directories(folderNamed);
    const std::filesystem::path badPort = folder.path() / "bad-port.ini";
    test::writeBytes(badPort, "host = 127.0.0.1\nport = 54x88\n");
    const struct {
        const char* what;
        std::filesystem::path settings;
        std::vector<std::string> arguments;
        std::optional<std::string> environmentPort;
        int exitStatus;
        std::string errorsHold;  // "" when errors must stay empty
    } cases[] = {
        {"a folder for a settings file", folderNamed, {"points", "--port", port}, port, 2, "is a folder"},
        {"a port line that is no port", badPort, {"points"}, std::nullopt, 2, "\"54x88\" is not a port"},
        {"--port over the bad line", badPort, {"points", "--port", port}, std::nullopt, 0, "is not a port"},
        {"LINKCLIENT_PORT over the bad line", badPort, {"points"}, port, 0, "is not a port"},
    };
    for (const auto& c : cases) {
        Invocation invocation = signedIn();
        invocation.environment["LINKCLIENT_SETTINGS"] = c.settings.string();
        // signedIn has set a good port, which would hide the bad line of the file, so it is
        // removed and put back just for the cases that name one.
        invocation.environment.erase("LINKCLIENT_PORT");
        if (c.environmentPort) invocation.environment["LINKCLIENT_PORT"] = *c.environmentPort;
        EXPECT_EQ(invocation.run(c.arguments), c.exitStatus) << c.what << "\n" << invocation.errors;
        EXPECT_NE(invocation.errors.find(c.errorsHold), std::string::npos) << c.what << "\n" << invocation.errors;
        if (c.exitStatus == 2) {
            // One line says what is wrong; nothing is asked of the service.
            EXPECT_EQ(std::count(invocation.errors.begin(), invocation.errors.end(), '\n'), 1) << invocation.errors;
            EXPECT_EQ(invocation.output, "") << c.what;
        } else {
            EXPECT_EQ(invocation.output, "剩余积分：100\n") << c.what;
        }
    }
}

// Every byte a terminal could act on is shown escaped: only line feeds and TABs pass.
bool holdsNoControlCharacters(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Plain char may be signed, and then the bytes of Chinese text, 0x80 and up, would be
        // negative and count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
    });
}

// A service that gives one fixed raw answer (status line and body) to every request.
class FixedService {
public:
    // The server's handler keeps a pointer to this object, so a FixedService must stay where it
    // was built while the server runs; copying or moving it would leave the handler with the old
    // address.
    FixedService(std::string statusLine, std::string body)
        : statusLine_(std::move(statusLine)), body_(std::move(body)) {}
    int port() const { return server_.port(); }

private:
    std::string statusLine_;
    std::string body_;
    // Declared last because members are built in order and destroyed in reverse: the status line
    // and body exist before the first request can arrive and outlive the server that reads them.
    test::RawHttpServer server_{
        [this](const std::string&) { return test::RawHttpServer::response(statusLine_, "", body_); }};
};

TEST_F(LinkclientCommands, HttpErrorsAndRepliesThatAreNoAnswerExitOne) {
    TemporaryFolder folder;
    const std::string to = folder.path().string();
    // A well-formed export without items, which succeeds with "0 of 0 files written". Cut to 15
    // bytes it is a damaged gzip stream, since the header and trailer alone take 18.
    const std::string emptyExport = gzipCompress(R"({"code":"200","data":[]})");
    // The HTTP status is judged before the body: "98" is a balance under 200 and a failure under
    // 500. For points the body must be a whole number or decimal, blanks around it allowed, so "
    // 12.5\r\n" passes while "12abc" and "1." do not. For submit, "ok" under 200 is accepted as
    // the row's status text.
    const struct {
        std::vector<std::string> command;
        std::string statusLine;
        std::string body;
        int exitStatus;
        std::string errorsHold;  // "" when errors must stay empty
    } cases[] = {
        {{"points"}, "HTTP/1.1 200 OK", "98", 0, ""},
        {{"points"}, "HTTP/1.1 200 OK", " 12.5\r\n", 0, ""},
        {{"points"}, "HTTP/1.1 500 Internal Server Error", "98", 1, "answered with HTTP status 500: 98\n"},
        {{"points"}, "HTTP/1.1 200 OK", "账号或密码错误", 1, "the service answered: 账号或密码错误\n"},
        {{"points"}, "HTTP/1.1 200 OK", "12abc", 1, "the service answered: 12abc\n"},
        {{"points"}, "HTTP/1.1 200 OK", "1.", 1, "the service answered: 1.\n"},
        {{"points"}, "HTTP/1.1 200 OK", "", 1, "no reply from the service"},
        {{"records"}, "HTTP/1.1 200 OK", "[]", 0, ""},
        {{"records"}, "HTTP/1.1 404 Not Found", "[]", 1, "answered with HTTP status 404: []\n"},
        {{"records"}, "HTTP/1.1 200 OK", R"({"code":1,"msg":"x"})", 1, "the service answered: {\"code\":1"},
        {{"records"}, "HTTP/1.1 200 OK", "42", 1, "the service answered: 42\n"},
        {{"records", "--json"}, "HTTP/1.1 200 OK", R"({"a":[]})", 1, "the service answered"},
        {{"export", "B", "--to", to}, "HTTP/1.1 200 OK", emptyExport, 0, "0 of 0 files written"},
        {{"export", "B", "--to", to}, "HTTP/1.1 503 Service Unavailable", emptyExport, 1, "HTTP status 503\n"},
        {{"export", "B", "--to", to}, "HTTP/1.1 502 Bad Gateway", "", 1, "HTTP status 502\n"},
        {{"export", "B", "--to", to}, "HTTP/1.1 200 OK", emptyExport.substr(0, 15), 1,
         "the service's reply could not be read: damaged or empty\n"},
        {{"export", "B", "--to", to}, "HTTP/1.1 200 OK", "", 1, "the service's reply could not be read"},
        {{"submit", "-"}, "HTTP/1.1 200 OK", "ok", 0, ""},
        {{"submit", "-"}, "HTTP/1.1 500 Internal Server Error", "ok", 1,
         "1 of 1 rows were answered with an HTTP error status"},
    };
    for (const auto& c : cases) {
        FixedService fixed(c.statusLine, c.body);
        Invocation invocation = signedIn();
        invocation.environment["LINKCLIENT_PORT"] = std::to_string(fixed.port());
        invocation.input = kLink + "7\n";
        const std::string what = c.command[0] + " " + c.statusLine + " " + c.body;
        EXPECT_EQ(invocation.run(c.command), c.exitStatus) << what << "\n" << invocation.errors;
        // Searching for an empty string succeeds in any text, so a case that expects silence is
        // compared as a whole.
        if (c.errorsHold.empty()) {
            EXPECT_EQ(invocation.errors, "") << what;
        } else {
            EXPECT_NE(invocation.errors.find(c.errorsHold), std::string::npos) << what << "\n" << invocation.errors;
        }
    }
}

TEST_F(LinkclientCommands, RepliesThatAreNoExpectedTextArePrintedShortAndExitOne) {
    const std::string megabyteOfText(std::size_t{1} << 20, 'x');
    const std::string megabyteOfDigits(std::size_t{1} << 20, '7');
    // The chunk is eight bytes long, given as a length, and 131072 of them make exactly 1048576,
    // the size named in the expected message. It mixes bytes that are not valid UTF-8 with a
    // control character.
    std::string megabyteOfJunk;
    while (megabyteOfJunk.size() < (std::size_t{1} << 20)) megabyteOfJunk += std::string("\xFF\xFEjunk\x80\x01", 8);
    const std::string megabyte = "(1048576 bytes; only the start is shown)";
    // A reply may be huge or binary, and what is printed of it must stay short and still tell its
    // size. "12", a NUL and a megabyte of digits make 3 + 1048576 = 1048579 bytes; reading up to
    // the NUL would wrongly give a balance of 12. An array of empty objects is still a valid list
    // and prints rows with a number and five empty columns.
    const struct {
        std::vector<std::string> command;
        std::string statusLine;
        std::string body;
        int exitStatus;
        std::string shownHold;  // in output + errors
    } cases[] = {
        {{"points"}, "HTTP/1.1 200 OK", megabyteOfText, 1, "the service answered: xxxx"},
        {{"points"}, "HTTP/1.1 200 OK", megabyteOfDigits, 1, megabyte},
        {{"points"}, "HTTP/1.1 500 Internal Server Error", megabyteOfText, 1, "HTTP status 500: xxxx"},
        {{"points"},
         "HTTP/1.1 200 OK",
         std::string("12\0", 3) + megabyteOfDigits,
         1,
         "the service answered: 12 (1048579 bytes that are no UTF-8 text)"},
        {{"records"}, "HTTP/1.1 200 OK", megabyteOfJunk, 1, megabyte},
        {{"records"}, "HTTP/1.1 200 OK", "[" + megabyteOfDigits + "]", 1, "the service answered: [777"},
        {{"submit", "-"}, "HTTP/1.1 200 OK", megabyteOfText, 1, "7\txxxx"},
        {{"submit", "-"},
         "HTTP/1.1 200 OK",
         megabyteOfText,
         1,
         "1 of 1 rows were answered with no status text (no UTF-8 text, or longer than 4096 bytes)"},
        {{"submit", "-"},
         "HTTP/1.1 200 OK",
         std::string("\xFF\xFE not text \x00 tail", 18),
         1,
         "7\t?? not text  (18 bytes that are no UTF-8 text)\n"},
        // Rows that are no objects are no records.
        {{"records"}, "HTTP/1.1 200 OK", "[1,2,3]", 1, "the service answered: [1,2,3]\n"},
        {{"records", "--json"},
         "HTTP/1.1 200 OK",
         R"([{"id":"1"},"2"])",
         1,
         R"(the service answered: [{"id":"1"},"2"])"},
        {{"records"}, "HTTP/1.1 200 OK", "[{},{}]", 0, "1\t\t\t\t\t\n2\t\t\t\t\t\n"},
    };
    for (const auto& c : cases) {
        FixedService fixed(c.statusLine, c.body);
        Invocation invocation = signedIn();
        invocation.environment["LINKCLIENT_PORT"] = std::to_string(fixed.port());
        invocation.input = kLink + "7\n";
        // Cut to 20 bytes so that a failing check does not print a megabyte of body.
        const std::string what = c.command[0] + " " + c.statusLine + " " + c.body.substr(0, 20);
        EXPECT_EQ(invocation.run(c.command), c.exitStatus) << what << "\n" << invocation.errors.substr(0, 200);
        const std::string shown = invocation.output + invocation.errors;
        // A few kilobytes at most, whatever came.
        EXPECT_LT(shown.size(), 8u * 1024) << what;
        EXPECT_TRUE(holdsNoControlCharacters(shown)) << what;
        EXPECT_NE(shown.find(c.shownHold), std::string::npos) << what << "\n" << shown.substr(0, 300);
    }
}

TEST_F(LinkclientCommands, ExportExitsOneWhenAnItemFailed) {
    const std::string batch = "ABC0123456789";
    const std::string good = base64Encode(gzipCompress(std::string(1000, 'g')));
    // Items 1 and 3 each unpack to 1000 bytes, while "!!!" in item 2 is not Base64 and cannot be
    // decoded.
    const std::string json = R"({"code":"200","data":[{"id":"1","data":")" + good + R"("},{"id":"2","data":"!!!"},)" +
                             R"({"id":"3","data":")" + good + R"("}]})";
    // The first case meets the damaged item alone: its file is left empty, the others are written
    // and the status is 1. The second budget exceeds the JSON text by 1500 bytes, which has room
    // for the 1000 of item 1 but not for the 1000 more of item 3, so writing stops after two
    // files.
    const struct {
        const char* what;
        std::size_t budget;
        int exitStatus;
        std::vector<std::string> filesLeft;
        std::string outputEnd;  // after the folder
        std::string errorsHold;
    } cases[] = {
        {"a damaged item", kServiceReplyBudgetBytes, 1, {"1.txt", "2.txt", "3.txt"}, "]，有 1 个文件数据损坏\n",
         "1 items held data that does not decode or decompress; their files are empty"},
        {"the items pass the budget", json.size() + 1500, 1, {"1.txt", "2.txt"}, "]\n",
         "passes 1 KB once decompressed; writing stopped after 2 of 3 files"},
    };
    for (const auto& c : cases) {
        service.simulator.setExportReplyJson(batch, json);
        TemporaryFolder folder;
        Invocation invocation = signedIn();
        invocation.replyBudgetBytes = c.budget;
        EXPECT_EQ(invocation.run({"export", batch, "--to", folder.path().string()}), c.exitStatus) << c.what;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            files.push_back(entry.path().filename().string());
        }
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.filesLeft) << c.what;
        EXPECT_TRUE(invocation.output.ends_with(folder.path().string() + c.outputEnd)) << c.what << invocation.output;
        // A partly failed export must not open with the words of a successful one, even though it
        // names the folder in the same way.
        EXPECT_FALSE(invocation.output.starts_with("导出成功")) << c.what;
        EXPECT_NE(invocation.errors.find(c.errorsHold), std::string::npos) << c.what << "\n" << invocation.errors;
    }
}

TEST_F(LinkclientCommands, APortFromTheEnvironmentMustBeAPort) {
    // An empty or blank value counts as given and wrong, not as unset. 0 and 70000 are numbers but
    // lie outside the usable ports 1 to 65535. The quotes in the expected message make the empty
    // and blank values visible.
    for (const std::string port : {"", " ", "x", "0", "70000"}) {
        Invocation invocation = signedIn();
        invocation.environment["LINKCLIENT_PORT"] = port;
        EXPECT_EQ(invocation.run({"points"}), 2) << "\"" << port << "\"";
        EXPECT_NE(invocation.errors.find("LINKCLIENT_PORT: \"" + port + "\" is not a port"), std::string::npos)
            << invocation.errors;
        EXPECT_EQ(invocation.output, "");
    }
    EXPECT_TRUE(service.simulator.requests().empty());
    // --port wins over the environment, so a bad LINKCLIENT_PORT does not matter then.
    Invocation overridden = signedIn();
    overridden.environment["LINKCLIENT_PORT"] = "";
    EXPECT_EQ(overridden.run({"points", "--port", std::to_string(service.simulator.port())}), 0) << overridden.errors;
}

TEST_F(LinkclientCommands, ControlCharactersFromTheServiceAreEscaped) {
    TemporaryFolder folder;
    const struct {
        std::vector<std::string> command;
        std::string body;
        std::string shownHold;  // in output + errors
    } cases[] = {
        {{"points"}, "9\x1b[2J", "the service answered: 9\\x1b[2J\n"},
        {{"points"}, "\x1b]0;title\x07\x7f", "\\x1b]0;title\\x07\\x7f"},
        {{"submit", "-"}, "ok\x1b[31m red\r\n\x08", "\t" "ok\\x1b[31m red \\x08\n"},
        {{"records"}, "[{\"id\":\"\\u001b[1A\",\"type\":\"\x7f\",\"nuo\":\"a\\rb\"}]", "1\t\\x1b[1A\t\\x7f\ta b\t"},
        {{"records", "--json"}, "[{\"id\":\"\\u001b\",\"type\":\"\x7f\"}]", R"([{"id":"\u001B","type":"\u007F")"},
        {{"export", "B", "--to", folder.path().string()}, gzipCompress("refused \x1b[8m hidden"),
         "the service answered: refused \\x1b[8m hidden\n"},
    };
    for (const auto& c : cases) {
        FixedService fixed("HTTP/1.1 200 OK", c.body);
        Invocation invocation = signedIn();
        invocation.environment["LINKCLIENT_PORT"] = std::to_string(fixed.port());
        invocation.input = kLink + "7\n";
        // The status is left unchecked, since some of these replies are accepted and others
        // refused; both ways must print the characters escaped.
        invocation.run(c.command);
        const std::string shown = invocation.output + invocation.errors;
        EXPECT_TRUE(holdsNoControlCharacters(shown)) << c.command[0] << ": " << shown;
        EXPECT_NE(shown.find(c.shownHold), std::string::npos) << c.command[0] << ": " << shown;
    }
}

}  // namespace
}  // namespace goods::linkclient
