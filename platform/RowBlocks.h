#pragma once
// A sequence kept in blocks of a few hundred elements, so that inserting or
// erasing one element in the middle of a long sequence moves at most one
// block and a table of block starts, never the whole sequence. The grid
// keeps its rows in one (86,400-row point grids are edited row by row).

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

template <typename T>
class RowBlocks {
public:
    static constexpr std::size_t kSplitAt = 1024;  // a block this full splits in two

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) {
        auto [b, off] = locate(i);
        return blocks_[b][off];
    }
    const T& operator[](std::size_t i) const {
        auto [b, off] = locate(i);
        return blocks_[b][off];
    }

    void clear() {
        blocks_.clear();
        starts_.clear();
        size_ = 0;
        lastBlock_ = 0;
    }

    // Grows with default elements or drops elements from the end.
    void resize(std::size_t n) {
        while (size_ > n) {
            std::vector<T>& last = blocks_.back();
            std::size_t drop = std::min(last.size(), size_ - n);
            last.resize(last.size() - drop);
            size_ -= drop;
            if (last.empty()) {
                blocks_.pop_back();
                starts_.pop_back();
            }
        }
        while (size_ < n) {
            if (blocks_.empty() || blocks_.back().size() >= kSplitAt / 2) {
                starts_.push_back(size_);
                blocks_.emplace_back();
                blocks_.back().reserve(kSplitAt / 2);
            }
            std::vector<T>& last = blocks_.back();
            std::size_t add = std::min(kSplitAt / 2 - last.size(), n - size_);
            last.resize(last.size() + add);
            size_ += add;
        }
        lastBlock_ = 0;
    }

    // Inserts before position i (i == size() appends).
    void insert(std::size_t i, T value) {
        if (blocks_.empty()) {
            blocks_.emplace_back();
            starts_.push_back(0);
        }
        std::size_t b, off;
        if (i >= size_) {
            b = blocks_.size() - 1;
            off = blocks_[b].size();
        } else {
            std::tie(b, off) = locate(i);
        }
        std::vector<T>& blk = blocks_[b];
        blk.insert(blk.begin() + static_cast<std::ptrdiff_t>(off), std::move(value));
        ++size_;
        for (std::size_t k = b + 1; k < starts_.size(); ++k) ++starts_[k];
        if (blk.size() >= kSplitAt) split(b);
    }

    void erase(std::size_t i) {
        auto [b, off] = locate(i);
        std::vector<T>& blk = blocks_[b];
        blk.erase(blk.begin() + static_cast<std::ptrdiff_t>(off));
        --size_;
        for (std::size_t k = b + 1; k < starts_.size(); ++k) --starts_[k];
        if (blk.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
            starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b));
            lastBlock_ = 0;
        }
    }

    // Moves every element out, in order; the sequence is left empty.
    std::vector<T> takeAll() {
        std::vector<T> out;
        out.reserve(size_);
        for (auto& blk : blocks_)
            for (auto& v : blk) out.push_back(std::move(v));
        clear();
        return out;
    }

    // Replaces the contents with these elements, in order.
    void assign(std::vector<T>&& items) {
        clear();
        for (std::size_t i = 0; i < items.size(); i += kSplitAt / 2) {
            std::size_t end = std::min(items.size(), i + kSplitAt / 2);
            starts_.push_back(i);
            blocks_.emplace_back();
            blocks_.back().reserve(kSplitAt / 2);
            for (std::size_t k = i; k < end; ++k) blocks_.back().push_back(std::move(items[k]));
        }
        size_ = items.size();
    }

    template <typename F>
    void forEach(F f) {
        for (auto& blk : blocks_)
            for (auto& v : blk) f(v);
    }

private:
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

    void split(std::size_t b) {
        std::vector<T>& blk = blocks_[b];
        std::size_t half = blk.size() / 2;
        std::vector<T> tail;
        tail.reserve(kSplitAt / 2);
        for (std::size_t k = half; k < blk.size(); ++k) tail.push_back(std::move(blk[k]));
        blk.resize(half);
        std::size_t start = starts_[b] + half;
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(b) + 1, start);
        lastBlock_ = 0;
    }

    std::vector<std::vector<T>> blocks_;
    std::vector<std::size_t> starts_;  // index of each block's first element
    std::size_t size_ = 0;
    mutable std::size_t lastBlock_ = 0;
};
