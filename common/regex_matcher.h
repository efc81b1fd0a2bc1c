// One regular expression over one subject, with 1-based access to the matches and their groups.
//
// The dialect is ECMAScript-like: "." does not match a line break ("\r" or "\n"), "^" and "$"
// match at line breaks when multiline is on and "$" otherwise only at the very end, "\uHHHH"
// names a character, a back reference to a group that took no part matches the empty text, and
// a global run yields every non-overlapping match from left to right. Pattern, subject and all
// results are GBK texts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace goods {

class RegexMatcher {
public:
    // Runs the pattern over the subject and keeps every match (only the first one unless global).
    // With quotePlaceholder, each kQuotePlaceholder in the pattern stands for '"'. Returns false
    // when the pattern is invalid or the match cannot be completed (such as a runaway
    // backtracking); the readers then see no matches. True does not mean anything matched.
    bool execute(std::string_view pattern, std::string_view subject, bool caseSensitive = false, bool multiline = true,
                 bool global = true, bool quotePlaceholder = false);

    // Readers of the last run. Indexes count from 1; outside the run's range they give 0 or "".
    int matchCount() const;
    std::string matchText(int match) const;
    // The pattern's capture groups, or 0 when nothing matched.
    int groupCount() const;
    // "" as well for a group that took no part in the match.
    std::string groupText(int match, int group) const;

private:
    // The last pattern compiled, kept for the next run of the same one: compiling (and its JIT
    // translation) costs more than a run over a short subject.
    struct Compiled;
    std::unique_ptr<Compiled, void (*)(Compiled*)> compiled_{nullptr, nullptr};
    std::string subjectUtf8_;
    std::size_t groupsPerMatch_ = 0;
    // Per match, start and end byte offsets into subjectUtf8_ of the whole match and of each group
    // (all bits set for a group that took no part).
    std::vector<std::size_t> offsets_;

    std::string rangeText(std::size_t match, std::size_t group) const;
};

}  // namespace goods
