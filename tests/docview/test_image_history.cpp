// The rules of the image history: which versions survive each operation,
// which one is current and which one still matches the file.
#include "docview/image_history.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// A version that knows its name, so a test can see which ones survive.
struct Version
{
    char name;
};

// Adds one version per character, then sets the saved mark and the current index; the result of
// GoTo is ignored, so with empty names the history stays empty and Current() stays -1, as the
// check in the test expects.
ImageHistory<Version> Make(const std::string& names, int current, int saved)
{
    ImageHistory<Version> h;
    for (char c : names)
        h.Add(std::make_unique<Version>(Version{c}));
    h.SetSaved(saved);
    h.GoTo(current);
    return h;
}

// Joins the names in index order, so "ABE" means versions A and B were kept and the added E came
// after them.
std::string Names(const ImageHistory<Version>& h)
{
    std::string s;
    for (int i = 0; i < h.Count(); ++i)
        s += h.At(i)->name;
    return s;
}

enum class Op
{
    Add,
    GoTo,
    RemoveCurrent,
    RemoveAllOthers
};

// One table row: the starting history, an operation, and the expected result and state afterwards;
// -1 in current or saved means no version.
struct HistoryCase
{
    const char* what;
    std::string names;
    int current;
    int saved;
    Op op;
    int arg;  // GoTo: index
    bool result;
    std::string namesAfter;
    int currentAfter;
    int savedAfter;
};

// Makes gtest print the row's description, not its raw bytes, when a case fails.
void PrintTo(const HistoryCase& c, std::ostream* os)
{
    *os << c.what;
}

class HistoryTable : public testing::TestWithParam<HistoryCase>
{
};

TEST_P(HistoryTable, OperationLeavesVersionsAndMarks)
{
    const HistoryCase& c = GetParam();
    ImageHistory<Version> h = Make(c.names, c.current, c.saved);
    ASSERT_EQ(h.Current(), c.names.empty() ? -1 : c.current);
    // Add returns nothing, so result starts true and every Add row expects true.
    bool result = true;
    switch (c.op) {
    case Op::Add:
        // The added version is always 'E', so namesAfter shows what was dropped: "ABCD" at current
        // 1 becomes "ABE", with C, D and the saved mark at 3 gone.
        h.Add(std::make_unique<Version>(Version{'E'}));
        break;
    case Op::GoTo:
        result = h.GoTo(c.arg);
        break;
    case Op::RemoveCurrent:
        result = h.RemoveCurrent();
        break;
    case Op::RemoveAllOthers:
        result = h.RemoveAllOthers();
        break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Names(h), c.namesAfter);
    EXPECT_EQ(h.Current(), c.currentAfter);
    EXPECT_EQ(h.Saved(), c.savedAfter);
    // Modified means current differs from saved: after GoTo(1) with saved 0, 1 != 0, so the
    // history is modified.
    EXPECT_EQ(h.IsModified(), c.currentAfter != c.savedAfter);
}

// clang-format off
const HistoryCase kCases[] = {
    {"add to empty makes first current", "", -1, -1, Op::Add, 0, true, "E", 0, -1},
    {"goto on empty refused", "", -1, -1, Op::GoTo, 0, false, "", -1, -1},
    {"remove current on empty refused", "", -1, -1, Op::RemoveCurrent, 0, false, "", -1, -1},
    {"remove others on empty refused", "", -1, -1, Op::RemoveAllOthers, 0, false, "", -1, -1},
    {"remove the only version refused", "A", 0, 0, Op::RemoveCurrent, 0, false, "A", 0, 0},
    {"remove others of one keeps it saved", "A", 0, 0, Op::RemoveAllOthers, 0, true, "A", 0, 0},
    {"add after stepping back drops later and saved", "ABCD", 1, 3, Op::Add, 0, true, "ABE", 2, -1},
    {"add at end keeps an earlier saved mark", "ABC", 2, 0, Op::Add, 0, true, "ABCE", 3, 0},
    {"add after saved current keeps the mark", "AB", 1, 1, Op::Add, 0, true, "ABE", 2, 1},
    {"remove last keeps earlier saved", "ABC", 2, 0, Op::RemoveCurrent, 0, true, "AB", 1, 0},
    {"remove middle: next becomes current", "ABC", 1, 0, Op::RemoveCurrent, 0, true, "AC", 1, 0},
    {"remove before saved moves the mark down", "ABC", 0, 2, Op::RemoveCurrent, 0, true, "BC", 0, 1},
    {"remove the saved version clears the mark", "ABC", 1, 1, Op::RemoveCurrent, 0, true, "AC", 1, -1},
    {"remove others: current saved becomes 0", "ABC", 2, 2, Op::RemoveAllOthers, 0, true, "C", 0, 0},
    {"remove others: saved elsewhere is lost", "ABC", 1, 0, Op::RemoveAllOthers, 0, true, "B", 0, -1},
    {"goto saved index is not modified", "ABC", 2, 0, Op::GoTo, 0, true, "ABC", 0, 0},
    {"goto other index is modified", "ABC", 0, 0, Op::GoTo, 1, true, "ABC", 1, 0},
    {"goto past the end refused", "ABC", 1, 0, Op::GoTo, 3, false, "ABC", 1, 0},
    {"goto negative refused", "ABC", 1, 0, Op::GoTo, -1, false, "ABC", 1, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, HistoryTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HistoryCase>& info) {
                             // gtest names take only letters, digits and underscores, so each
                             // other character becomes '_': "remove middle: next" gives
                             // "remove_middle__next".
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Dropped versions are destroyed, not leaked, and the kept ones never move
// in memory (no pixel copies when the history is pruned).
TEST(ImageHistory, PruningDestroysDroppedVersionsAndKeepsOthersInPlace)
{
    // Static so the local class can reach it without a capture; it counts the Counted objects
    // still alive.
    static int alive = 0;
    struct Counted
    {
        Counted() { ++alive; }
        ~Counted() { --alive; }
    };
    {
        ImageHistory<Counted> h;
        for (int i = 0; i < 4; ++i)
            h.Add(std::make_unique<Counted>());
        // The address of version 1 is kept to prove that pruning never moves it.
        Counted* second = h.At(1);
        h.GoTo(1);
        // Adding at index 1 drops versions 2 and 3: 4 + 1 - 2 = 3 alive.
        h.Add(std::make_unique<Counted>());
        EXPECT_EQ(alive, 3);
        EXPECT_EQ(h.At(1), second);
        h.GoTo(1);
        // Only the current version survives, so 3 alive become 1.
        EXPECT_TRUE(h.RemoveAllOthers());
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(h.CurrentItem(), second);
    }
    // Leaving the scope destroys the history and its last version, so none is left alive.
    EXPECT_EQ(alive, 0);
}

}  // namespace
