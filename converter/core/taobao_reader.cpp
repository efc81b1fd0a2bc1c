#include "converter/core/taobao_reader.h"

#include "common/encoding.h"
#include "common/regex_matcher.h"
#include "common/text.h"
#include "converter/core/converter_texts.h"
#include "converter/core/record_building.h"
#include "converter/core/text_table.h"
#include "json/json_text_writer.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace goods::converter {
namespace {

const std::string& pictureMarker() {
    static const std::string marker = utf8ToLocal("sku图片：");
    return marker;
}

constexpr std::size_t kNoReplacement = static_cast<std::size_t>(-1);

// What each id of a property path is replaced by, gathered once per source: for every pid and vid,
// its replacements in the order the props and their values list them (a prop's own name before
// its values' "name<picture marker>image"). A source may name an id more than once; each
// replacement then applies in turn, as a walk over every prop per id would apply them.
// Every replacement's bytes are kept in one text, and an id's replacements are chained.
struct PropertyNames {
    struct Replacement {
        std::size_t offset = 0;
        std::size_t length = 0;
        std::size_t next = kNoReplacement;  // the id's next replacement
    };
    struct Id {
        std::size_t first = 0;  // its replacements, first and last
        std::size_t last = 0;
    };
    std::string texts;
    std::vector<Replacement> replacements;
    TextTable<Id> ids;
    bool hasProps = false;
    // No id (but the empty one, which replaces nothing) occurs inside another id or inside any
    // replacement. Then, over a path whose every id is known, replacing one id after another
    // leaves what replacing each id at once by its first replacement leaves: no id is found
    // anywhere but in its own place, and once replaced, nowhere.
    bool idsStandApart = false;
    // Some id's first replacement holds a ';', which would split a named path where its property
    // path has no ';'.
    bool firstReplacementSplits = false;

    // Gives id one more replacement, the texts given one after another.
    void add(std::string_view id, std::string_view name, std::string_view marker = {}, std::string_view image = {}) {
        const std::size_t index = replacements.size();
        replacements.push_back({texts.size(), name.size() + marker.size() + image.size()});
        texts.append(name).append(marker).append(image);
        const auto [entry, added] = ids.emplace(id, Id{index, index});
        if (!added) {
            replacements[entry->last].next = index;
            entry->last = index;
        }
    }
    std::string_view textOf(std::size_t replacement) const {
        return {texts.data() + replacements[replacement].offset, replacements[replacement].length};
    }
    // The replacement a path named at once takes for an id.
    std::string_view firstOf(const Id& id) const { return textOf(id.first); }
    // Calls visit(replacement) for each of id's, in order, until it returns false.
    template <class Visit>
    bool eachOf(const Id& id, const Visit& visit) const {
        for (std::size_t at = id.first; at != kNoReplacement; at = replacements[at].next) {
            if (!visit(textOf(at))) return false;
        }
        return true;
    }
};

// Text positions looked at most to tell whether the ids stand apart; a source past it takes the
// general replacement.
constexpr std::size_t kMostStandApartSteps = std::size_t{1} << 22;

// Every id and every replacement is walked once per id length: at each place, the text of each
// length there is looked up among the ids.
bool idsStandApart(const PropertyNames& names) {
    std::vector<std::size_t> lengths;
    std::array<bool, 256> startsAnId{};
    std::size_t textBytes = 0;
    names.ids.forEach([&](std::string_view id, const PropertyNames::Id& entry) {
        if (id.empty()) return;
        if (std::find(lengths.begin(), lengths.end(), id.size()) == lengths.end()) lengths.push_back(id.size());
        startsAnId[static_cast<unsigned char>(id[0])] = true;
        textBytes += id.size();
        names.eachOf(entry, [&](std::string_view replacement) {
            textBytes += replacement.size();
            return true;
        });
    });
    if (!lengths.empty() && textBytes > kMostStandApartSteps / lengths.size()) return false;
    // Whether an id occurs in text, other than as the whole of it when the text is an id itself.
    // (The empty id, which replaces nothing, is never looked for: no length is 0.)
    const auto holdsAnId = [&](std::string_view text, bool isId) {
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (!startsAnId[static_cast<unsigned char>(text[at])]) continue;
            for (const std::size_t length : lengths) {
                if (length > text.size() - at || (isId && at == 0 && length == text.size())) continue;
                if (names.ids.find(text.substr(at, length)) != nullptr) return true;
            }
        }
        return false;
    };
    bool apart = true;
    names.ids.forEach([&](std::string_view id, const PropertyNames::Id& entry) {
        if (!apart) return;
        apart = !holdsAnId(id, true) &&
                names.eachOf(entry, [&](std::string_view replacement) { return !holdsAnId(replacement, false); });
    });
    return apart;
}

PropertyNames propertyNames(const JsonDoc& source) {
    PropertyNames names;
    const SourceList props(source, source.valueAt("data/skuBase/props"));
    names.hasProps = props.size() > 0;
    const std::string& marker = pictureMarker();
    std::string idText, nameText, imageText;
    for (std::uint32_t k = 0; k < props.size(); ++k) {
        const JsonValue prop = props.at(k);
        names.add(source.textViewOf(source.memberOf(prop, "pid"), idText),
                  source.textViewOf(source.memberOf(prop, "name"), nameText));
        const SourceList values(source, source.memberOf(prop, "values"));
        for (std::uint32_t l = 0; l < values.size(); ++l) {
            const JsonValue value = values.at(l);
            names.add(source.textViewOf(source.memberOf(value, "vid"), idText),
                      source.textViewOf(source.memberOf(value, "name"), nameText), marker,
                      source.textViewOf(source.memberOf(value, "image"), imageText));
        }
    }
    names.idsStandApart = idsStandApart(names);
    names.ids.forEach([&](std::string_view, const PropertyNames::Id& entry) {
        if (names.firstOf(entry).find(';') != std::string_view::npos) names.firstReplacementSplits = true;
    });
    return names;
}

// Texts a SKU's path is worked on in, kept from one SKU to the next so that they are allocated
// once per source.
struct PathScratch {
    std::vector<std::string_view> pieces;
    std::vector<std::string_view> tokens;
    std::string next;
    std::vector<std::string_view> runs;
    std::vector<std::optional<std::string_view>> runReplacements;  // none for an empty run
};

// Paths with more runs than this take the general replacement (the bound check below compares
// every id with the ones before it).
constexpr std::size_t kMostIdsNamedAtOnce = 64;

// With ids that stand apart: each run between ':' and ';' of the path that is a known id becomes
// its first replacement, in one pass. Nothing when a run is no known id (or there are too many),
// else whether the path stayed within kLongestNamedPathBytes at every step of the one-after-
// another replacement: after each id, all of its occurrences replaced.
std::optional<bool> nameIdsAtOnce(std::string_view propertyPath, const PropertyNames& names, PathScratch& scratch,
                                  std::string& path) {
    scratch.runs.clear();
    scratch.runReplacements.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= propertyPath.size(); ++i) {
        if (i < propertyPath.size() && propertyPath[i] != ':' && propertyPath[i] != ';') continue;
        if (scratch.runs.size() == kMostIdsNamedAtOnce) return std::nullopt;
        const std::string_view run = propertyPath.substr(start, i - start);
        std::optional<std::string_view> replacement;
        if (!run.empty()) {
            const PropertyNames::Id* found = names.ids.find(run);
            if (found == nullptr) return std::nullopt;
            replacement = names.firstOf(*found);
        }
        scratch.runs.push_back(run);
        scratch.runReplacements.push_back(replacement);
        start = i + 1;
    }
    // The lengths the one-after-another replacement passes through: ids in order of first
    // appearance, each replacing every occurrence.
    std::size_t length = propertyPath.size();
    for (std::size_t i = 0; i < scratch.runs.size(); ++i) {
        const std::string_view run = scratch.runs[i];
        if (run.empty() || std::find(scratch.runs.begin(), scratch.runs.begin() + i, run) != scratch.runs.begin() + i) {
            continue;
        }
        const std::size_t occurrences = static_cast<std::size_t>(std::count(scratch.runs.begin() + i, scratch.runs.end(), run));
        length = length - occurrences * run.size() + occurrences * scratch.runReplacements[i]->size();
        if (length > kLongestNamedPathBytes) return false;
    }
    path.clear();
    for (std::size_t i = 0; i < scratch.runs.size(); ++i) {
        if (i > 0) path += propertyPath[static_cast<std::size_t>(scratch.runs[i].data() - propertyPath.data()) - 1];
        if (scratch.runReplacements[i]) {
            path += *scratch.runReplacements[i];
        } else {
            path += scratch.runs[i];
        }
    }
    return true;
}

// The ids of a property path "pid:vid;pid:vid", each once, in order.
void pathTokens(std::string_view path, PathScratch& scratch) {
    scratch.pieces.clear();
    scratch.tokens.clear();
    splitTextInto(path, ":", scratch.pieces);
    for (const std::string_view piece : scratch.pieces) splitTextInto(piece, ";", scratch.tokens);
    distinctTexts(scratch.tokens);
}

// Replaces the ids of a property path by the names of the props and values they stand for; a
// value's name is followed by the picture marker and its picture. Each replacement works on the
// text the one before left, so a name that holds another id is rewritten again: a hostile source
// can double the text with every value. Past kLongestNamedPathBytes the path is given up (false).
bool namePath(std::string_view propertyPath, const PropertyNames& names, PathScratch& scratch, std::string& path) {
    // Every byte but ':' gives the path a token (an empty one between two ';' too).
    if (!names.hasProps || propertyPath.find_first_not_of(':') == std::string_view::npos) {
        path = propertyPath;
        return true;
    }
    if (propertyPath.size() > kLongestNamedPathBytes) return false;
    if (names.idsStandApart) {
        if (const std::optional<bool> named = nameIdsAtOnce(propertyPath, names, scratch, path)) return *named;
    }
    path = propertyPath;
    pathTokens(propertyPath, scratch);  // views into propertyPath, which stays as it is
    for (const std::string_view token : scratch.tokens) {
        const PropertyNames::Id* found = names.ids.find(token);
        if (found == nullptr) continue;
        const bool withinBound = names.eachOf(*found, [&](std::string_view replacement) {
            replaceAllInto(path, token, replacement, scratch.next);
            path.swap(scratch.next);
            return path.size() <= kLongestNamedPathBytes;
        });
        if (!withinBound) return false;
    }
    return true;
}

// SKU ids looked up in one array probed in turn: one allocation per source instead of one node
// per id. The first value given for an id is the one kept. Unlike TextTable it keeps views, not
// copies: the ids stand in the source, whose size is known before the first is kept (a
// TextTable here cost 2 % more per tb格式9 source in copies and growth).
class IdIndex {
public:
    explicit IdIndex(std::size_t count) {
        std::size_t capacity = 8;
        while (capacity < 2 * count) capacity *= 2;
        slots_.resize(capacity);
        mask_ = capacity - 1;
    }

    void insert(std::string_view id, JsonValue value) {
        Slot& slot = slots_[slotOf(id)];
        if (!slot.used) slot = {id, value, true};
    }

    const JsonValue* find(std::string_view id) const {
        const Slot& slot = slots_[slotOf(id)];
        return slot.used ? &slot.value : nullptr;
    }

private:
    struct Slot {
        std::string_view id;
        JsonValue value;
        bool used = false;
    };

    // The slot holding id, or the free one where it would go; at most half the slots are used.
    std::size_t slotOf(std::string_view id) const {
        for (std::size_t at = static_cast<std::size_t>(textHash(id, seed_)) & mask_;; at = (at + 1) & mask_) {
            if (!slots_[at].used || slots_[at].id == id) return at;
        }
    }

    std::uint64_t seed_ = textHashSeed();
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// Whether a path would read id as more than one member name ('/' parts a path, '~' escapes).
bool holdsPathMark(std::string_view id) {
    return std::any_of(id.begin(), id.end(), [](char c) { return c == '/' || c == '~'; });
}

// The "sku2info" entry of each SKU id, found by one walk over its members (the first of a
// repeated id, as a path lookup finds). Ids a path would read differently ('/' and '~' have a
// meaning there) and a "sku2info" that is no object are looked up by path, as before. The ids are
// views into the source, which stays as it is while its SKUs are written.
class SkuPrices {
public:
    SkuPrices(const JsonDoc& source, JsonValue prices)
        : source_(source),
          prices_(prices),
          indexed_(source.typeAt("", prices) == JsonValueType::Object),
          entries_(indexed_ ? source.sizeAt("", prices) : 0) {
        if (!indexed_) return;
        source.forEachMember(
            "",
            [&](std::string_view id, JsonValue entry) {
                entries_.insert(id, entry);
                return true;
            },
            prices);
    }

    // The texts at path inside the entry of skuId, one per path, as views into the source or
    // into scratch (valid until the next call). The paths hold no '~'.
    template <std::size_t count>
    std::array<std::string_view, count> textsOf(std::string_view skuId, const std::array<std::string_view, count>& paths) {
        static_assert(count <= kMostTexts);
        std::array<std::string_view, count> texts;
        if (!indexed_ || holdsPathMark(skuId)) {
            for (std::size_t i = 0; i < count; ++i) {
                path_.assign(skuId).append("/").append(paths[i]);
                texts[i] = source_.textViewAt(path_, scratch_[i], prices_);
            }
            return texts;
        }
        const JsonValue* entry = entries_.find(skuId);
        if (entry == nullptr) return texts;
        // Member by member: the paths are plain names, so this finds what reading them finds.
        for (std::size_t i = 0; i < count; ++i) {
            JsonValue value = *entry;
            for (std::string_view rest = paths[i];;) {
                const std::size_t slash = rest.find('/');
                value = source_.memberOf(value, rest.substr(0, slash));
                if (slash == std::string_view::npos) break;
                rest.remove_prefix(slash + 1);
            }
            texts[i] = source_.textViewOf(value, scratch_[i]);
        }
        return texts;
    }

private:
    static constexpr std::size_t kMostTexts = 4;
    const JsonDoc& source_;
    JsonValue prices_;
    bool indexed_;
    IdIndex entries_;
    std::string path_;
    std::array<std::string, kMostTexts> scratch_;
};

// What one option of a named path ("name:value<picture marker>picture") writes: its spec object as
// JSON text, and its picture. Options repeat from SKU to SKU (every colour with every size), so
// each is cut and written once per source, up to kMostCachedOptionBytes.
struct WrittenOption {
    std::string json;
    std::string thumbJson;  // its picture as a JSON string; empty when it has none
};

constexpr std::size_t kMostCachedOptionBytes = std::size_t{16} << 20;

class OptionCache {
public:
    explicit OptionCache(const std::string& marker) : marker_(marker) {}

    // Valid until the next call.
    const WrittenOption& of(std::string_view option) {
        if (const WrittenOption* found = options_.find(option)) return *found;
        WrittenOption written;
        written.json = "{\"spec_key\":";
        JsonTextWriter::appendText(written.json, textLeftOfView(option, ":"), JSON_ANSI_TEXT);
        written.json += ",\"spec_value\":";
        JsonTextWriter::appendText(written.json, textBetweenView(option, ":", marker_), JSON_ANSI_TEXT);
        written.json += '}';
        const std::string_view thumb = textRightOfView(option, marker_);
        if (!thumb.empty()) JsonTextWriter::appendText(written.thumbJson, thumb, JSON_ANSI_TEXT);
        if (cachedBytes_ > kMostCachedOptionBytes) {
            uncached_ = std::move(written);
            return uncached_;
        }
        cachedBytes_ += option.size() + written.json.size() + written.thumbJson.size();
        return *options_.emplace(option, std::move(written)).first;
    }

    // Whether what of() gave stays valid for the rest of the source (it was kept, not written
    // past the cache's bound).
    bool keeps(const WrittenOption& written) const { return &written != &uncached_; }

private:
    const std::string& marker_;
    TextTable<WrittenOption> options_;
    WrittenOption uncached_;
    std::size_t cachedBytes_ = 0;
};

// A SKU's "specs" member, an array of count options (optionAt(i) giving the i-th), appended to the
// SKU's text, and its picture as a JSON string into thumbJson (empty when none has one): the last
// option is written first, and its picture, when it has one, is the SKU's picture.
template <class OptionAt>
void appendSpecsLastFirst(std::size_t count, const OptionAt& optionAt, std::string& thumbJson, std::string& sku) {
    thumbJson.clear();
    sku += "\"specs\":[";
    for (std::size_t i = count; i-- > 0;) {
        const WrittenOption& written = optionAt(i);
        if (thumbJson.empty()) thumbJson = written.thumbJson;
        if (i + 1 != count) sku += ',';
        sku += written.json;
    }
    sku += ']';
}

// The description's pictures: an array of {"url": address} items.
void writeDescriptionPictures(const JsonDoc& source, RegexMatcher& matcher, JsonTextWriter& out) {
    out.startArray();
    if (matcher.execute("src=\"(.*?)\"", source.textAt("desc"))) {
        for (int m = 1; m <= matcher.matchCount(); ++m) {
            for (int g = 1; g <= matcher.groupCount(); ++g) {
                const std::string address = matcher.groupText(m, g);
                // Animations and the shop's placeholder pictures are no description pictures.
                if (findText(address, ".gif") != -1 || findText(address, "600000000") != -1) continue;
                out.startObject();
                out.member("url", address);
                out.endObject();
            }
        }
    }
    out.endArray();
}

}  // namespace

// With ids that stand apart and no first replacement holding a ';', each ';' piece of a named
// path is the named form of the same piece of its property path ("pid:vid" becomes
// "name:value<picture marker>picture"), and so is its written option. SegmentOptions keeps, per
// piece of property path met, the option it writes and what naming it adds to a path's length,
// so that a SKU whose pieces were all met before is written without naming its path, splitting it
// or looking its long option texts up again.
class SegmentOptions {
public:
    SegmentOptions(const PropertyNames& names, OptionCache& options) : names_(names), options_(options) {}

    // Whether this way applies to the source at all.
    static bool apply(const PropertyNames& names) {
        return names.hasProps && names.idsStandApart && !names.firstReplacementSplits;
    }

    // Appends the specs member of a SKU and sets thumbJson and the count of its options, as naming
    // its path and writing each option of it does. False (nothing appended) when the path must take
    // the general way: an id it does not know, more ids than the at-once naming takes, a path that
    // may grow past its bound, or one of ':' alone.
    bool appendSpecs(std::string_view propertyPath, std::string& thumbJson, std::string& sku,
                     std::size_t& optionCount) {
        if (propertyPath.find_first_not_of(':') == std::string_view::npos) return false;
        pieces_.clear();
        std::size_t runs = 0;
        std::size_t longest = propertyPath.size();  // the path's length if every naming only grew it
        for (std::size_t start = 0;;) {
            const std::size_t end = std::min(propertyPath.find(';', start), propertyPath.size());
            const Segment* segment = segmentOf(propertyPath.substr(start, end - start));
            if (segment == nullptr) return false;
            pieces_.push_back(segment);
            runs += segment->runs;
            longest += segment->growth;
            if (end == propertyPath.size()) break;
            start = end + 1;
        }
        if (runs > kMostIdsNamedAtOnce || longest > kLongestNamedPathBytes) return false;
        // A named path that ends in ';' (its last piece named empty) has no last option.
        if (pieces_.back()->namedLength == 0) pieces_.pop_back();
        optionCount = pieces_.size();
        appendSpecsLastFirst(
            pieces_.size(), [&](std::size_t i) -> const WrittenOption& { return optionOf(*pieces_[i]); }, thumbJson,
            sku);
        return true;
    }

private:
    struct Segment {
        std::size_t pieceOffset = 0;  // the piece of property path, in pieceTexts_
        std::size_t pieceLength = 0;
        const WrittenOption* written = nullptr;  // the option, once the cache keeps it
        std::size_t namedLength = 0;
        std::size_t runs = 0;    // ids and empty runs between ':'
        std::size_t growth = 0;  // what naming adds to a path, counting only the runs it lengthens
    };

    // Every id of a piece replaced by its first replacement; false when one is named nowhere.
    bool name(std::string_view piece, std::string& named, Segment& segment) const {
        named.clear();
        for (std::size_t start = 0;;) {
            const std::size_t end = std::min(piece.find(':', start), piece.size());
            const std::string_view run = piece.substr(start, end - start);
            if (start > 0) named += ':';
            if (!run.empty()) {
                const PropertyNames::Id* found = names_.ids.find(run);
                if (found == nullptr) return false;
                const std::string_view replacement = names_.firstOf(*found);
                named += replacement;
                if (replacement.size() > run.size()) segment.growth += replacement.size() - run.size();
            }
            ++segment.runs;
            if (end == piece.size()) return true;
            start = end + 1;
        }
    }

    // The piece as met before, or made now; none when it holds an id nobody names. Its option is
    // made in the cache when the piece is first met; an option the cache does not keep (past its
    // bound) is made again from the piece each time, as the general way makes it.
    const Segment* segmentOf(std::string_view piece) {
        if (const Segment* found = segments_.find(piece)) return found;
        Segment segment;
        if (!name(piece, named_, segment)) return nullptr;
        segment.namedLength = named_.size();
        segment.pieceOffset = pieceTexts_.size();
        segment.pieceLength = piece.size();
        pieceTexts_.append(piece);
        Segment* kept = segments_.emplace(piece, segment).first;
        const WrittenOption& written = options_.of(named_);
        if (options_.keeps(written)) kept->written = &written;
        return kept;
    }

    const WrittenOption& optionOf(const Segment& segment) {
        if (segment.written != nullptr) return *segment.written;
        Segment again;
        name(std::string_view(pieceTexts_).substr(segment.pieceOffset, segment.pieceLength), named_, again);
        return options_.of(named_);
    }

    const PropertyNames& names_;
    OptionCache& options_;
    TextTable<Segment> segments_;
    std::string pieceTexts_;  // every piece met, one after another
    std::vector<const Segment*> pieces_;
    std::string named_;
};

bool writeTaobaoSkus(const JsonDoc& source, JsonTextWriter& out) {
    const std::string& marker = pictureMarker();
    SkuPrices prices(source, source.valueAt("data/skuCore/sku2info"));
    const PropertyNames names = propertyNames(source);
    const SourceList list(source, source.valueAt("data/skuBase/skus"));
    PathScratch scratch;
    std::string path, propertyPathText, skuIdText, thumbJson;
    std::vector<std::string_view> options;
    OptionCache writtenOptions(marker);
    const bool bySegments = SegmentOptions::apply(names);
    SegmentOptions segmentOptions(names, writtenOptions);
    // Each SKU's object is composed as text and given to the writer whole: a dozen writer steps
    // per SKU cost more than the SKU's own work.
    std::string sku;
    out.startArray();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const JsonValue element = list.at(i);
        const std::string_view propertyPath = source.textViewOf(source.memberOf(element, "propPath"), propertyPathText);
        const std::string_view skuId = source.textViewOf(source.memberOf(element, "skuId"), skuIdText);
        sku.assign(1, '{');
        std::size_t optionCount = 0;
        if (!bySegments || !segmentOptions.appendSpecs(propertyPath, thumbJson, sku, optionCount)) {
            if (!namePath(propertyPath, names, scratch, path)) return false;
            options.clear();
            splitTextInto(path, ";", options);
            optionCount = options.size();
            appendSpecsLastFirst(
                options.size(), [&](std::size_t k) -> const WrittenOption& { return writtenOptions.of(options[k]); },
                thumbJson, sku);
        }
        const auto [price, quantity] = prices.textsOf<2>(skuId, {"price/priceText", "quantity"});
        sku += ",\"quantity\":";
        JsonTextWriter::appendText(sku, quantity, JSON_ANSI_TEXT);
        sku += ",\"thumbUrl\":";
        sku += thumbJson.empty() ? std::string_view("\"\"") : std::string_view(thumbJson);
        sku += ",\"normalPrice\":";
        const std::size_t priceStart = sku.size();
        JsonTextWriter::appendText(sku, price, JSON_ANSI_TEXT);
        const std::size_t priceLength = sku.size() - priceStart;
        sku += ",\"groupPrice\":";
        sku.append(sku, priceStart, priceLength);
        sku += '}';
        // The SKU, its specs array and their objects.
        out.valueText(sku, optionCount > 0 ? 3 : 2);
    }
    out.endArray();
    return true;
}

std::string buildTaobaoSkus(const std::string& sourceText) {
    JsonDoc source;
    source.parse(sourceText, JSON_ANSI_TEXT);
    std::string skus;
    bool written = false;
    {
        JsonTextWriter out(skus, JSON_ANSI_TEXT);
        written = writeTaobaoSkus(source, out);
    }
    return written ? skus : std::string();
}

RecordText readTaobaoDetail(std::string& data, ReaderWorkspace& w) {
    parseSource(data, w);  // a source that does not parse gives a record without a name
    const JsonDoc& source = w.source;
    const std::string title = source.textAt("data/item/title");
    // A record without a name is not saved.
    if (title.empty()) return {.status = converterTexts().noGoodsName};
    return writeRecord(w, [&](JsonTextWriter& out) {
        out.key("goodsID");
        out.integer(source.int64At("data/item/itemId"));
        out.member("goodsName", title);
        out.key("topGallery");
        writeUrlGallery(source, "data/item/images", out);
        out.key("detailGallery");
        writeDescriptionPictures(source, w.descriptionPictures, out);
        out.key("skus");
        // A property path that grew past its bound ends the row like a source without a name.
        return writeTaobaoSkus(source, out) ? std::string() : converterTexts().noGoodsName;
    });
}

}  // namespace goods::converter
