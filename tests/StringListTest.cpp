// The string list: order, clearing, and the index error every caller sees.
#include <gtest/gtest.h>

#include "base/StringList.h"

namespace kerrowan {
namespace {

TEST(StringList, KeepsBytesInOrderAndClears) {
    TStringList List;
    List.Add("first");
    List.Add(std::string("\0\xFF", 2));
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List[0], "first");
    EXPECT_EQ(List[1], std::string("\0\xFF", 2));
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
}

TEST(StringList, MissingIndexRaisesWithTheIndexInTheMessage) {
    TStringList List;
    List.Add("only");
    for (const int32_t Index : {1, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(Index);
        try {
            (void)List[Index];
            ADD_FAILURE() << "no error raised";
        } catch (const EStringListError& Error) {
            EXPECT_EQ(std::string(Error.what()), "List index out of bounds (" + std::to_string(Index) + ")");
        }
    }
    TStringList Empty;
    EXPECT_THROW((void)Empty[0], std::out_of_range);
}

}  // namespace
}  // namespace kerrowan
