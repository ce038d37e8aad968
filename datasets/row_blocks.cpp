/*
 * Keeps the blocks in a plain vector, each stamped with a tick of a private clock when it is kept
 * or found. keep() evicts the block with the smallest stamp, and lookups scan the at most
 * maxBlocks entries one by one.
 */
#include "datasets/row_blocks.h"

#include <algorithm>

namespace core {

// Sizes below one are raised to one, so blockOf() never divides by zero and keep() always holds at
// least one block.
RowBlocks::RowBlocks(int blockRows, int maxBlocks)
    : blockRows_(std::max(1, blockRows)), maxBlocks_(static_cast<size_t>(std::max(1, maxBlocks))) {}

const DataRow* RowBlocks::find(int index) {
    if (index < 0) return nullptr;
    const int number = blockOf(index);
    // For example, with 128 rows a block, index 300 is in block 2, which starts at row 256, so the
    // offset is 44.
    const size_t offset = static_cast<size_t>(index - firstRowOf(number));
    for (Block& b : blocks_) {
        if (b.number != number) continue;
        b.used = ++clock_;
        // The list's last block may hold fewer rows, so an offset past its end gives nullptr even
        // though the block is held and now marked used.
        return offset < b.rows.size() ? &b.rows[offset] : nullptr;
    }
    return nullptr;
}

const std::vector<DataRow>* RowBlocks::block(int number) const {
    for (const Block& b : blocks_)
        if (b.number == number) return &b.rows;
    return nullptr;
}

void RowBlocks::keep(int number, std::vector<DataRow> rows) {
    // The old copy of the same block goes first, so replacing a held block never evicts another:
    // with 8 of 8 held, keep(3) while 3 is held leaves 7, then adds one.
    std::erase_if(blocks_, [number](const Block& b) { return b.number == number; });
    if (blocks_.size() >= maxBlocks_)
        blocks_.erase(std::min_element(blocks_.begin(), blocks_.end(), [](const Block& x, const Block& y) { return x.used < y.used; }));
    blocks_.push_back({number, std::move(rows), ++clock_});
}

std::vector<int> RowBlocks::rowsHeld(int below) const {
    std::vector<int> out;
    for (const Block& b : blocks_)
        for (int i = 0; i < static_cast<int>(b.rows.size()); ++i)
            if (firstRowOf(b.number) + i < below) out.push_back(firstRowOf(b.number) + i);
    std::sort(out.begin(), out.end());
    return out;
}

int RowBlocks::rowsInMemory() const {
    size_t n = 0;
    for (const Block& b : blocks_) n += b.rows.size();
    return static_cast<int>(n);
}

}  // namespace core
