#pragma once
// A sequence kept in blocks of a few hundred elements, so that inserting or
// erasing one element in the middle of a long sequence moves at most one
// block and a table of block starts, never the whole sequence. The grid
// keeps its rows in one (86,400-row point grids are edited row by row).
//
// BlockList finds elements and splits, drops and adds blocks; what a block
// holds and how it inserts or erases inside itself is the block's own. A
// block type has
//     std::size_t size() const;
//     void resize(std::size_t n);            // grows with fresh elements, or drops from the end
//     Block splitTail(std::size_t at);       // moves elements [at, size()) into a new block

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

template <typename Block>
class BlockList {
public:
    static constexpr std::size_t kSplitAt = 1024;    // a block this full splits in two
    static constexpr std::size_t kFillTo = kSplitAt / 2;  // blocks made in one go hold this many

    std::size_t size() const { return size_; }
    Block& block(std::size_t b) { return blocks_[b]; }
    const Block& block(std::size_t b) const { return blocks_[b]; }

    // The block of element i and its place in that block.
    std::pair<std::size_t, std::size_t> locate(std::size_t i) const {
        // Most accesses walk the rows in order: try the block used last first.
        std::size_t b = lastBlock_;
        if (b >= blocks_.size() || i < starts_[b] || i >= starts_[b] + blocks_[b].size()) {
            auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
            b = static_cast<std::size_t>(it - starts_.begin()) - 1;
            lastBlock_ = b;
        }
        return {b, i - starts_[b]};
    }

    void clear() {
        blocks_.clear();
        starts_.clear();
        size_ = 0;
        lastBlock_ = 0;
    }

    // Grows with fresh elements, in blocks made from `fresh` (an empty
    // block), or drops elements from the end.
    void resize(std::size_t n, const Block& fresh = Block{}) {
        while (size_ > n) {
            Block& last = blocks_.back();
            const std::size_t drop = std::min(last.size(), size_ - n);
            last.resize(last.size() - drop);
            size_ -= drop;
            if (last.size() == 0) {
                blocks_.pop_back();
                starts_.pop_back();
            }
        }
        while (size_ < n) {
            if (blocks_.empty() || blocks_.back().size() >= kFillTo) {
                starts_.push_back(size_);
                blocks_.push_back(fresh);
            }
            Block& last = blocks_.back();
            const std::size_t add = std::min(kFillTo - last.size(), n - size_);
            last.resize(last.size() + add);
            size_ += add;
        }
        lastBlock_ = 0;
    }

    // One element (or `count`, fewer than half a block) before position i
    // (i == size() appends): insertAt(block, offset) puts them into the block
    // that `fresh` starts when there is none.
    template <typename InsertAt>
    void insert(std::size_t i, const Block& fresh, InsertAt insertAt, std::size_t count = 1) {
        if (blocks_.empty()) {
            blocks_.push_back(fresh);
            starts_.push_back(0);
        }
        std::size_t b, off;
        if (i >= size_) {
            b = blocks_.size() - 1;
            off = blocks_[b].size();
        } else {
            std::tie(b, off) = locate(i);
        }
        insertAt(blocks_[b], off);
        size_ += count;
        for (std::size_t k = b + 1; k < starts_.size(); ++k) starts_[k] += count;
        if (blocks_[b].size() >= kSplitAt) split(b);
    }

    // Whole blocks of new elements before position i (i == size() appends):
    // the block holding i is cut there, and nothing else moves.
    void insertBlocks(std::size_t i, std::vector<Block>&& added) {
        std::size_t at = blocks_.size();  // where the new blocks go
        if (i < size_) {
            auto [b, off] = locate(i);
            at = b;
            if (off > 0) {
                Block tail = blocks_[b].splitTail(off);
                blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
                at = b + 1;
            }
        }
        std::size_t count = 0;
        std::vector<Block> kept;
        kept.reserve(added.size());
        for (Block& blk : added) {
            if (blk.size() == 0) continue;
            count += blk.size();
            kept.push_back(std::move(blk));
        }
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(at),
                       std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
        size_ += count;
        starts_.resize(blocks_.size());
        std::size_t start = at == 0 ? 0 : starts_[at - 1] + blocks_[at - 1].size();
        for (std::size_t k = at; k < blocks_.size(); ++k) {
            starts_[k] = start;
            start += blocks_[k].size();
        }
        lastBlock_ = 0;
    }

    // Element i goes: eraseAt(block, offset) takes it out of its block.
    template <typename EraseAt>
    void erase(std::size_t i, EraseAt eraseAt) {
        auto [b, off] = locate(i);
        eraseAt(blocks_[b], off);
        --size_;
        for (std::size_t k = b + 1; k < starts_.size(); ++k) --starts_[k];
        if (blocks_[b].size() == 0) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
            starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b));
            lastBlock_ = 0;
        }
    }

    // Replaces the contents with these blocks, in order (empty ones left out).
    void assign(std::vector<Block>&& blocks) {
        clear();
        for (Block& blk : blocks) {
            if (blk.size() == 0) continue;
            starts_.push_back(size_);
            size_ += blk.size();
            blocks_.push_back(std::move(blk));
        }
    }

    template <typename F>
    void forEachBlock(F f) {
        for (Block& blk : blocks_) f(blk);
    }
    template <typename F>
    void forEachBlock(F f) const {
        for (const Block& blk : blocks_) f(blk);
    }

private:
    void split(std::size_t b) {
        const std::size_t half = blocks_[b].size() / 2;
        Block tail = blocks_[b].splitTail(half);
        const std::size_t start = starts_[b] + half;
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(b) + 1, start);
        lastBlock_ = 0;
    }

    std::vector<Block> blocks_;
    std::vector<std::size_t> starts_;  // index of each block's first element
    std::size_t size_ = 0;
    mutable std::size_t lastBlock_ = 0;
};
