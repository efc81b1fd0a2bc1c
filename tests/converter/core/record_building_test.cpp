// The shared building blocks of the readers: how a source list is numbered.

#include "converter/core/record_building.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace goods::converter {
namespace {

TEST(SourceList, ElementsAreNumberedAsAPathNumbersThem) {
    struct Case {
        std::string list;
        std::vector<std::string> expected;  // the text of each element, "" for none
    };
    const std::vector<Case> cases = {
        {R"(["a",{"b":1},3])", {"a", R"({"b":1})", "3"}},
        {"[]", {}},
        // An object's members count by their names, not their places; a name given twice counts
        // with its first value, and names that are not plain numbers, or beyond the count, are none.
        {R"({"1":"one","0":"zero"})", {"zero", "one"}},
        {R"({"0":"first","0":"second","x":"x"})", {"first", "", ""}},
        {R"({"01":"a","+1":"b","1 ":"c"})", {"", "", ""}},
        {R"({"5":"beyond","1":"one"})", {"", "one"}},
        {R"({"4294967296":"wide","0":"zero"})", {"zero", ""}},
        {R"("text")", {}},
        {"null", {}},
    };
    for (const Case& c : cases) {
        JsonDoc source;
        ASSERT_TRUE(source.parse(R"({"list":)" + c.list + "}")) << c.list;
        const SourceList list(source, source.valueAt("list"));
        ASSERT_EQ(list.size(), c.expected.size()) << c.list;
        for (std::uint32_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(source.textOf(list.at(k)), c.expected[k]) << c.list << " element " << k;
            // The same value a path through the list finds.
            EXPECT_EQ(source.textAt(std::to_string(k), source.valueAt("list")), c.expected[k]) << c.list;
        }
        EXPECT_TRUE(list.at(list.size()).isNone()) << c.list;
    }
}

TEST(SourceList, GalleriesReadObjectListsByTheirNumberedMembers) {
    JsonDoc source;
    ASSERT_TRUE(source.parse(R"({"typed":{"1":{"type":2,"url":"d"},"0":{"type":1,"url":"m"},"x":{"type":1}},)"
                             R"("plain":{"1":"second","0":"first"}})"));
    const TypedImages images = typedImages(source, "typed", VisitOrder::Backwards);
    ASSERT_EQ(images.main.size(), 1u);
    ASSERT_EQ(images.detail.size(), 1u);
    EXPECT_EQ(source.textOf(images.main[0]), R"({"type":1,"url":"m"})");
    EXPECT_EQ(source.textOf(images.detail[0]), R"({"type":2,"url":"d"})");
    std::string gallery;
    {
        JsonTextWriter out(gallery, 0);
        writeUrlGallery(source, "plain", out);
    }
    EXPECT_EQ(gallery, R"([{"url":"first"},{"url":"second"}])");
}

}  // namespace
}  // namespace goods::converter
