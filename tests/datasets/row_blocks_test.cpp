// The blocks of rows a windowed view holds: which row a block gives, which block goes
// when one too many is kept, and what the store reports holding.
#include "datasets/row_blocks.h"

#include <gtest/gtest.h>

namespace {

using core::DataRow;
using core::RowBlocks;

// A block of rows whose rowids are their row numbers.
std::vector<DataRow> rowsFrom(int first, int count) {
    std::vector<DataRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back({first + i, {QVariant(first + i)}});
    return rows;
}

qint64 rowidAt(RowBlocks& blocks, int index) {
    const DataRow* r = blocks.find(index);
    return r ? r->rowid : -1;
}

TEST(RowBlocks, GivesTheRowsOfTheBlocksHeldAndNothingElse) {
    RowBlocks blocks(4, 3);
    blocks.keep(0, rowsFrom(0, 4));
    blocks.keep(2, rowsFrom(8, 2));  // the list's last block: two rows
    EXPECT_EQ(rowidAt(blocks, 0), 0);
    EXPECT_EQ(rowidAt(blocks, 3), 3);
    EXPECT_EQ(rowidAt(blocks, 9), 9);
    EXPECT_EQ(rowidAt(blocks, 4), -1) << "block 1 is not held";
    EXPECT_EQ(rowidAt(blocks, 10), -1) << "past the end of a short block";
    EXPECT_EQ(rowidAt(blocks, -1), -1);
    EXPECT_TRUE(blocks.holds(2));
    EXPECT_FALSE(blocks.holds(1));
    EXPECT_EQ(blocks.blockOf(9), 2);
    EXPECT_EQ(blocks.firstRowOf(2), 8);
    EXPECT_EQ(blocks.rowsHeld(100), std::vector<int>({0, 1, 2, 3, 8, 9}));
    EXPECT_EQ(blocks.rowsHeld(3), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(blocks.rowsInMemory(), 6);

    // Pointers from find stay good while others are found.
    const DataRow* first = blocks.find(1);
    const DataRow* last = blocks.find(9);
    blocks.find(2);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->values.value(0).toInt(), 1);
    EXPECT_EQ(last->values.value(0).toInt(), 9);

    // A block kept again replaces the one held.
    blocks.keep(0, rowsFrom(100, 4));
    EXPECT_EQ(rowidAt(blocks, 0), 100);
    EXPECT_EQ(blocks.rowsInMemory(), 6);
    blocks.clear();
    EXPECT_EQ(blocks.rowsInMemory(), 0);
    EXPECT_EQ(rowidAt(blocks, 0), -1);
}

TEST(RowBlocks, KeepingOneTooManyLetsGoOfTheBlockUsedLongestAgo) {
    struct Case {
        const char* name;
        std::vector<int> found;  // rows asked for after blocks 0, 1 and 2 were kept
        int gone;                // the block let go of when block 3 is kept
    };
    const Case cases[] = {
        {"none asked for: the first kept", {}, 0},
        {"the first asked for again", {0}, 1},
        {"the first two asked for", {5, 1}, 2},
        {"a row past a block's end marks it used too", {4, 0, 11}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowBlocks blocks(4, 3);
        for (int b = 0; b < 3; ++b) blocks.keep(b, rowsFrom(b * 4, b == 2 ? 3 : 4));
        for (int index : c.found) blocks.find(index);
        blocks.keep(3, rowsFrom(12, 4));
        EXPECT_EQ(blocks.rowsInMemory(), 15 - (c.gone == 2 ? 3 : 4));
        for (int b = 0; b < 4; ++b) EXPECT_EQ(blocks.holds(b), b != c.gone) << "block " << b;
    }
}

}  // namespace
