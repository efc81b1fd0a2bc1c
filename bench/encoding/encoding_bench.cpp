// Conversion speed between GBK and UTF-8: the table loops the program uses against iconv called
// the way the program did before the tables. Prints a table; asserts nothing.
//
//   encoding_bench [table|iconv|both] [repeats]
//
// The text is about 1 MB shaped like goods records: Chinese names and descriptions (common
// characters) between JSON punctuation, ASCII keys and digits. Timings on a busy machine wander;
// for steady figures count instructions of one path at a time:
//
//   valgrind --tool=callgrind --toggle-collect='*convertRepeatedly*' encoding_bench table 1
//   valgrind --tool=callgrind --toggle-collect='*convertRepeatedly*' encoding_bench iconv 1

#include "common/encoding.h"
#include "common/encoding_conversion.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using goods::encoding_detail::Direction;
using Clock = std::chrono::steady_clock;

// About `bytes` of GBK: JSON members whose values are runs of Chinese characters, picked by a
// fixed pseudo-random sequence so that every run builds the same text.
std::string chineseGbkText(std::size_t bytes) {
    std::string text = "{";
    unsigned state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (int member = 0; text.size() < bytes; ++member) {
        text += "\"key" + std::to_string(member) + "\":\"";
        const unsigned characters = 4 + next() % 40;
        for (unsigned i = 0; i < characters; ++i) {
            // The common characters' rows, where every cell holds a character.
            text += static_cast<char>(0xB0 + next() % (0xD6 - 0xB0 + 1));
            text += static_cast<char>(0xA1 + next() % (0xFE - 0xA1 + 1));
        }
        text += "\",\"price\":" + std::to_string(next() % 10000) + ',';
    }
    text += "\"end\":0}";
    return text;
}

using Converter = std::string (*)(Direction, std::string_view);

// Kept out of line so that callgrind's --toggle-collect can count exactly the conversions.
[[gnu::noinline]] std::size_t convertRepeatedly(Converter converter, Direction direction, std::string_view text,
                                         int repeats) {
    std::size_t produced = 0;
    for (int i = 0; i < repeats; ++i) produced += converter(direction, text).size();
    return produced;
}

void measure(const char* path, Converter converter, Direction direction, std::string_view text, int repeats) {
    const auto start = Clock::now();
    const std::size_t produced = convertRepeatedly(converter, direction, text, repeats);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double megabytes = static_cast<double>(text.size()) * repeats / (1024.0 * 1024.0);
    std::printf("%-6s %-12s %10.1f MB/s  (%zu bytes out per run)\n", path,
                direction == Direction::Utf8ToLocal ? "UTF-8 -> GBK" : "GBK -> UTF-8", megabytes / seconds,
                produced / static_cast<std::size_t>(repeats));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view which = argc > 1 ? argv[1] : "both";
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const std::string gbk = chineseGbkText(1 << 20);
    // The first conversions fill the tables with every character of the text; the runs after them
    // show the steady speed.
    const auto firstStart = Clock::now();
    const std::string utf8 = goods::localToUtf8(gbk);
    const std::string gbkAgain = goods::utf8ToLocal(utf8);
    const double firstMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - firstStart).count();
    if (gbkAgain != gbk || goods::encoding_detail::convertWithIconv(Direction::LocalToUtf8, gbk) != utf8 ||
        goods::encoding_detail::convertWithIconv(Direction::Utf8ToLocal, utf8) != gbk) {
        std::fprintf(stderr, "the table and iconv disagree on the bench text\n");
        return 1;
    }
    std::printf("first conversion both ways, filling the tables: %.1f ms\n", firstMilliseconds);
    std::printf("%zu bytes of GBK, %zu of UTF-8, %d runs each\n", gbk.size(), utf8.size(), repeats);
    if (which == "table" || which == "both") {
        measure("table", goods::encoding_detail::convert, Direction::Utf8ToLocal, utf8, repeats);
        measure("table", goods::encoding_detail::convert, Direction::LocalToUtf8, gbk, repeats);
    }
    if (which == "iconv" || which == "both") {
        measure("iconv", goods::encoding_detail::convertWithIconv, Direction::Utf8ToLocal, utf8, repeats);
        measure("iconv", goods::encoding_detail::convertWithIconv, Direction::LocalToUtf8, gbk, repeats);
    }
    return 0;
}
