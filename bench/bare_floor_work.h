#pragma once
// The floor's work on one source, for the floor program and the benchmarks that set the converter
// beside it: RapidJSON's parse and compact write, nothing else.

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string_view>

namespace goods::bench {

// Parses text and writes it back compact, handing the compact text to use(text); false (and use
// not called) when it does not parse. Kept out of line, so that a profiler counts it apart from
// the conversion beside it (`--toggle-collect='*parseAndWriteBare*'`).
template <class UseText>
[[gnu::noinline]] bool parseAndWriteBare(std::string_view text, const UseText& use) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (document.HasParseError()) return false;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    use(std::string_view(buffer.GetString(), buffer.GetSize()));
    return true;
}

}  // namespace goods::bench
