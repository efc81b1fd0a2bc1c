// Parse and re-serialise a multi-megabyte GBK goods document, with JsonDoc and with the bare
// engine in the same run, so their throughputs can be compared on this machine.

#include "bench/goods_corpus.h"
#include "json/json_doc.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <optional>
#include <string>

namespace {

constexpr std::size_t corpusBytes = 4 * 1024 * 1024;

// The engine alone cannot read a GBK second byte of '\\', so the comparison runs on a document
// without such characters; JsonDocWithBackslashes shows they cost nothing extra.
const std::string& corpus() {
    static const std::string text = goods::bench::generateGoodsJson(corpusBytes, 1, false);
    return text;
}

const std::string& corpusWithBackslashes() {
    static const std::string text = goods::bench::generateGoodsJson(corpusBytes, 1, true);
    return text;
}

// A worker keeps its document and its output buffer from one file to the next.
void parseAndWriteReused(benchmark::State& state, const std::string& text) {
    goods::JsonDoc doc;
    std::string written;
    for (auto _ : state) {
        if (!doc.parse(text, goods::JSON_ANSI_TEXT) || !doc.writeJson(written)) {
            state.SkipWithError("JsonDoc failed");
            return;
        }
        benchmark::DoNotOptimize(written.data());
    }
    if (written != text) state.SkipWithError("the document did not survive the round trip");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void JsonDocParseAndWrite(benchmark::State& state) { parseAndWriteReused(state, corpus()); }
void JsonDocWithBackslashes(benchmark::State& state) { parseAndWriteReused(state, corpusWithBackslashes()); }

// A fresh JsonDoc per file, as code that does not keep its documents would use it.
void JsonDocFreshParseAndWrite(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        goods::JsonDoc doc;
        if (!doc.parse(text, goods::JSON_ANSI_TEXT)) {
            state.SkipWithError("JsonDoc failed");
            return;
        }
        std::optional<std::string> written = doc.toJson();
        benchmark::DoNotOptimize(written->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The engine as its documentation shows it: a document per parse, a StringBuffer per write.
template <unsigned parseFlags>
void RapidJsonParseAndWrite(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse<parseFlags>(text.c_str(), text.size());
        if (doc.HasParseError()) {
            state.SkipWithError("RapidJSON failed");
            return;
        }
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The two halves apart, to see where time goes.
void JsonDocParseOnly(benchmark::State& state) {
    const std::string& text = corpus();
    goods::JsonDoc doc;
    for (auto _ : state) benchmark::DoNotOptimize(doc.parse(text, goods::JSON_ANSI_TEXT));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void JsonDocWriteOnly(benchmark::State& state) {
    const std::string& text = corpus();
    goods::JsonDoc doc;
    doc.parse(text, goods::JSON_ANSI_TEXT);
    std::string written;
    for (auto _ : state) benchmark::DoNotOptimize(doc.writeJson(written));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void RapidJsonParseOnly(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void RapidJsonWriteOnly(benchmark::State& state) {
    const std::string& text = corpus();
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void RapidJsonDefault(benchmark::State& state) { RapidJsonParseAndWrite<rapidjson::kParseDefaultFlags>(state); }
void RapidJsonFullPrecision(benchmark::State& state) {
    RapidJsonParseAndWrite<rapidjson::kParseFullPrecisionFlag>(state);
}

}  // namespace

BENCHMARK(RapidJsonDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(RapidJsonFullPrecision)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonDocParseAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonDocFreshParseAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonDocWithBackslashes)->Unit(benchmark::kMillisecond);
BENCHMARK(RapidJsonParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonDocParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(RapidJsonWriteOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonDocWriteOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
