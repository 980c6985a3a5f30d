#pragma once
// The cells of a GridModel, kept compact: a day of one-second points is
// 86,400 rows of a dozen cells, and a text of its own for every cell would
// cost a kilobyte a row.
//
// Rows are kept in blocks of a few hundred (RowBlocks.h), so inserting or
// deleting one row in a long grid moves one block. Inside a block each
// column is kept apart, as three lanes: what kind of content each cell
// holds (a tag the model gives its meaning), its content (a number, a day
// count, the number of a pooled text: 64 bits), and its colour. A lane in
// which every cell of the block holds the same value keeps that value once
// (an empty column, a column of one date, a run band), so memory goes only
// to what differs from row to row.
//
// Texts that are not kept as values are pooled: each distinct text is kept
// once, with the number it starts with, and counted; a cell holds its
// number in the pool.
//
// Rows and columns here count from 0.

#include "platform/RowBlocks.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// One value per row of a block, kept once while every row has the same.
template <typename T>
class Lane {
public:
    explicit Lane(T value = T{}) : same_(value) {}

    T get(std::size_t i) const { return cells_.empty() ? same_ : cells_[i]; }
    // Whether the lane keeps one value for every row (that value then is
    // get(0)); n is the block's row count throughout.
    bool uniform() const { return cells_.empty(); }

    void set(std::size_t i, T v, std::size_t n) {
        if (cells_.empty()) {
            if (v == same_) return;
            if (n == 1) {
                same_ = v;
                return;
            }
            cells_.assign(n, same_);
        }
        cells_[i] = v;
        // A block written row by row, top to bottom, is checked once it is
        // full: a column of one date or of one quality keeps it once.
        if (i + 1 == n) squeeze();
    }
    // Rows [from, to).
    void fill(std::size_t from, std::size_t to, T v, std::size_t n) {
        if (from >= to) return;
        if (from == 0 && to >= n) {
            same_ = v;
            std::vector<T>().swap(cells_);
            return;
        }
        if (cells_.empty()) {
            if (v == same_) return;
            cells_.assign(n, same_);
        }
        std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(from),
                  cells_.begin() + static_cast<std::ptrdiff_t>(to), v);
    }
    // `count` rows before row i of a block of n rows.
    void insert(std::size_t i, T v, std::size_t n, std::size_t count = 1) {
        if (cells_.empty()) {
            if (n == 0) same_ = v;
            if (n == 0 || v == same_) return;
            cells_.reserve(n + count + n / 4 + 8);
            cells_.assign(n, same_);
        } else if (cells_.size() + count > cells_.capacity()) {
            cells_.reserve(n + count + n / 4 + 8);
        }
        cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(i), count, v);
    }
    void erase(std::size_t i) {
        if (!cells_.empty()) cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // From n rows to m; new rows take v.
    void resize(std::size_t n, std::size_t m, T v) {
        if (cells_.empty()) {
            if (n == 0) same_ = v;
            if (n == 0 || m <= n || v == same_) return;
            cells_.assign(n, same_);
        }
        cells_.resize(m, v);
        if (m < n) squeeze();
    }
    Lane splitTail(std::size_t at) {
        Lane tail(same_);
        if (!cells_.empty()) {
            tail.cells_.assign(cells_.begin() + static_cast<std::ptrdiff_t>(at), cells_.end());
            cells_.resize(at);
            cells_.shrink_to_fit();
            tail.squeeze();
            squeeze();
        }
        return tail;
    }
    // Keeps the value once when every row holds it.
    void squeeze() {
        if (cells_.empty()) return;
        const T first = cells_.front();
        for (const T& v : cells_)
            if (!(v == first)) return;
        same_ = first;
        std::vector<T>().swap(cells_);
    }

private:
    T same_;
    std::vector<T> cells_;  // empty while every row holds same_
};

class GridCells {
public:
    // Tags with a meaning here; the model gives the others theirs.
    static constexpr std::uint8_t kEmpty = 0;
    static constexpr std::uint8_t kPooledText = 1;  // bits: the text's number in the pool
    // A cell colour that is the row's (set for the whole row).
    static constexpr std::uint32_t kRowColour = 0xFF000000u;
    static constexpr std::uint32_t kWhite = 0xFFFFFF;

    struct Content {
        std::uint8_t tag = kEmpty;
        std::uint64_t bits = 0;
        bool operator==(const Content&) const = default;
    };

    GridCells();
    ~GridCells();
    GridCells(const GridCells&) = delete;
    GridCells& operator=(const GridCells&) = delete;

    // Exchanges every row, cell, colour and pooled text with `other` (of as
    // many columns).
    void swap(GridCells& other) noexcept;

    std::size_t rows() const { return list_.size(); }
    int cols() const { return cols_; }
    // New columns and rows are empty and white, new rows unselected and
    // unmarked.
    void setCols(int n);
    void setRows(std::size_t n);
    void insertRow(std::size_t r);  // before row r (rows() appends)
    void insertRows(std::size_t r, std::size_t count);
    void eraseRow(std::size_t r);

    Content content(int c, std::size_t r) const;
    // Any content but a pooled text (use setText for those).
    void setContent(int c, std::size_t r, Content v);
    void setText(int c, std::size_t r, const QString& text);
    // Empties the cells of columns c1..c2 and rows r1..r2 (inclusive).
    void clear(int c1, int c2, std::size_t r1, std::size_t r2);

    const QString& pooledText(std::uint64_t id) const { return pool_[id].text; }
    // Grid::LeadingNumberWithExponent of a pooled text, worked out once.
    double pooledLeadingNumber(std::uint64_t id) const { return pool_[id].leading; }
    // The whole pooled text as a number (blanks trimmed, QString::toDouble),
    // worked out once; false when it is none.
    bool pooledNumber(std::uint64_t id, double* v) const {
        *v = pool_[id].number;
        return pool_[id].isNumber;
    }
    std::size_t pooledTexts() const { return pool_.size() - free_.size(); }

    std::uint32_t colour(int c, std::size_t r) const;
    void setColour(int c, std::size_t r, std::uint32_t bgr);
    // Every cell of the row.
    void setRowColour(std::size_t r, std::uint32_t bgr);
    // Columns c1..c2 of rows r1..r2 (inclusive).
    void fillColour(int c1, int c2, std::size_t r1, std::size_t r2, std::uint32_t bgr);

    bool selected(std::size_t r) const { return flag(r, kSelectedFlag); }
    void setSelected(std::size_t r, bool on) { setFlag(r, kSelectedFlag, on); }
    // A mark a row carries with it (the model gives it its meaning).
    bool marked(std::size_t r) const { return flag(r, kMarkFlag); }
    void setMarked(std::size_t r, bool on) { setFlag(r, kMarkFlag, on); }

    // Puts the rows in a new order: new row i is the row that was order[i]
    // (every row exactly once).
    void reorder(const std::vector<std::size_t>& order);

    // f(row, content) for every row of column c, top to bottom.
    template <typename F>
    void forEachInColumn(int c, F f) const {
        std::size_t r = 0;
        list_.forEachBlock([&](const Block& blk) {
            const Column& col = blk.cols[static_cast<std::size_t>(c)];
            for (std::size_t i = 0; i < blk.n; ++i, ++r) f(r, Content{col.tag.get(i), col.bits.get(i)});
        });
    }

private:
    struct Column {
        Lane<std::uint8_t> tag;
        Lane<std::uint64_t> bits;
        Lane<std::uint32_t> colour{kRowColour};
    };
    struct Block {
        std::size_t n = 0;
        Lane<std::uint8_t> flags;  // kSelectedFlag | kMarkFlag per row
        Lane<std::uint32_t> rowColour{kWhite};
        std::vector<Column> cols;

        std::size_t size() const { return n; }
        void resize(std::size_t m);
        Block splitTail(std::size_t at);
        void insertRows(std::size_t i, std::size_t count);
        void eraseRow(std::size_t i);
    };
    struct Pooled {
        QString text;
        double leading = 0;
        double number = 0;
        bool isNumber = false;
        std::uint32_t refs = 0;
    };

    static constexpr std::uint8_t kSelectedFlag = 1;
    static constexpr std::uint8_t kMarkFlag = 2;
    bool flag(std::size_t r, std::uint8_t bit) const {
        const auto [b, off] = list_.locate(r);
        return (list_.block(b).flags.get(off) & bit) != 0;
    }
    void setFlag(std::size_t r, std::uint8_t bit, bool on);

    const Block& freshBlock() const { return fresh_; }
    std::uint32_t retain(const QString& text);
    void release(std::uint64_t id);
    // Lets go of the pooled texts in rows [r1, r2) of column c.
    void releaseRows(int c, std::size_t r1, std::size_t r2);

    BlockList<Block> list_;
    Block fresh_;  // an empty block of as many columns as the grid has
    int cols_ = 0;
    std::vector<Pooled> pool_;
    std::vector<std::uint32_t> free_;
    QHash<QString, std::uint32_t> ids_;
    std::uint32_t lastRetained_ = 0;  // the text retain() pooled or found last
};
