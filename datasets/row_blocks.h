#pragma once
// The blocks of rows a windowed view has read: block b holds the rows b * blockRows up
// to (b + 1) * blockRows - 1 of its list (fewer in the list's last block). At most
// maxBlocks are kept; keeping one more lets go of the block used longest ago.
//
// A plain store: it runs no SQL, knows no model and throws nothing of its own. Not
// thread-safe: the GUI thread only, as the data sets.
//
// What it returns points into a block. A row pointer (find) or a block (block) may be
// read and copied until the next keep() or clear(), or until the store is assigned or
// destroyed: keep() may let go of the very block the pointer is in. find() and block()
// only mark a block used and let go of nothing, so several pointers from them may be
// held at once.
#include "datasets/data_row.h"

#include <vector>

namespace core {

class RowBlocks {
public:
    explicit RowBlocks(int blockRows = 128, int maxBlocks = 8);

    int blockRows() const { return blockRows_; }
    // The block that holds the row at index, and the first row of a block.
    int blockOf(int index) const { return index / blockRows_; }
    int firstRowOf(int block) const { return block * blockRows_; }

    // The row at index where its block is held and reaches that far; nullptr otherwise.
    // Marks the block used.
    const DataRow* find(int index);
    // The rows of a held block, nullptr when it is not held. Marks nothing used.
    const std::vector<DataRow>* block(int number) const;
    bool holds(int number) const { return block(number) != nullptr; }
    // Keeps a block's rows (in place of the same block held before), first letting go of
    // the block used longest ago when maxBlocks are held. The block counts as used last.
    void keep(int number, std::vector<DataRow> rows);
    void clear() { blocks_.clear(); }

    // The row numbers held below a limit, in order; the rows held.
    std::vector<int> rowsHeld(int below) const;
    int rowsInMemory() const;

private:
    struct Block {
        int number = 0;
        std::vector<DataRow> rows;
        quint64 used = 0;
    };
    int blockRows_;
    size_t maxBlocks_;
    std::vector<Block> blocks_;
    quint64 clock_ = 0;
};

}  // namespace core
