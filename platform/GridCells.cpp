/*
 * Keeps the grid's cells in blocks of rows held by list_, each column stored as lanes of tag, bits
 * and colour, and counts references to the pooled texts. setText, setContent, clear, eraseRow,
 * setRows and setCols all release the pooled texts of cells they overwrite or drop, and they do it
 * while those cells can still be read, before the rows or columns go. The lanes of new rows are
 * filled from fresh_, whose column count setCols keeps equal to the grid's. A cell colour of
 * kRowColour is read through to its row's colour lane.
 */
#include "platform/GridCells.h"

#include "platform/Grid.h"

#include <utility>

namespace {

// The colour a cell of a fresh (white) row takes in a lane: the lane's own
// value where that already reads white, so a uniform lane stays uniform.
std::uint32_t FreshColour(const Lane<std::uint32_t>& lane) {
    // A uniform lane of kRowColour or white takes the same value, so inserting rows leaves it a
    // single value. Any other lane, such as a column set to red cell by cell, gets kRowColour,
    // which reads as the fresh row's white, and the lane then holds one value per row.
    if (lane.uniform()) {
        const std::uint32_t v = lane.get(0);
        if (v == GridCells::kRowColour || v == GridCells::kWhite) return v;
    }
    return GridCells::kRowColour;
}

}  // namespace

// ---- blocks ----------------------------------------------------------------

void GridCells::Block::resize(std::size_t m) {
    // Each lane gets the old count n along with the new count m, so a uniform lane can stay a
    // single value while it grows.
    if (m == n) return;
    flags.resize(n, m, 0);
    rowColour.resize(n, m, kWhite);
    for (Column& c : cols) {
        c.tag.resize(n, m, kEmpty);
        c.bits.resize(n, m, 0);
        c.colour.resize(n, m, FreshColour(c.colour));
    }
    n = m;
}

// Moves rows [at, n) into a new block, and each lane squeezes back to a single value where it can.
// Pooled ids move with their cells and their counts are unchanged.
GridCells::Block GridCells::Block::splitTail(std::size_t at) {
    Block tail;
    tail.n = n - at;
    tail.flags = flags.splitTail(at);
    tail.rowColour = rowColour.splitTail(at);
    tail.cols.reserve(cols.size());
    for (Column& c : cols) {
        Column t;
        t.tag = c.tag.splitTail(at);
        t.bits = c.bits.splitTail(at);
        t.colour = c.colour.splitTail(at);
        tail.cols.push_back(std::move(t));
    }
    n = at;
    return tail;
}

// The lanes are given the old count n, so n is raised only after every lane has been changed.
void GridCells::Block::insertRows(std::size_t i, std::size_t count) {
    flags.insert(i, 0, n, count);
    rowColour.insert(i, kWhite, n, count);
    for (Column& c : cols) {
        c.tag.insert(i, kEmpty, n, count);
        c.bits.insert(i, 0, n, count);
        c.colour.insert(i, FreshColour(c.colour), n, count);
    }
    n += count;
}

void GridCells::Block::eraseRow(std::size_t i) {
    flags.erase(i);
    rowColour.erase(i);
    for (Column& c : cols) {
        c.tag.erase(i);
        c.bits.erase(i);
        c.colour.erase(i);
    }
    --n;
}

GridCells::GridCells() = default;
GridCells::~GridCells() = default;

// The pool, free list and hash are swapped together with the rows, because the ids in the cells
// index their own pool. lastRetained_ is swapped with them for the same reason.
void GridCells::swap(GridCells& other) noexcept {
    std::swap(list_, other.list_);
    std::swap(fresh_, other.fresh_);
    std::swap(cols_, other.cols_);
    pool_.swap(other.pool_);
    free_.swap(other.free_);
    ids_.swap(other.ids_);
    std::swap(lastRetained_, other.lastRetained_);
}

// ---- the text pool -----------------------------------------------------------

std::uint32_t GridCells::retain(const QString& text) {
    // A column of one text (a direction, a run's name) writes it row after
    // row: the text pooled last is looked at first.
    if (lastRetained_ < pool_.size() && pool_[lastRetained_].refs > 0 &&
        pool_[lastRetained_].text == text) {
        // refs > 0 keeps a freed slot from matching. A freed slot's text is cleared, but a stale
        // index could still point at it.
        ++pool_[lastRetained_].refs;
        return lastRetained_;
    }
    auto it = ids_.constFind(text);
    std::uint32_t id;
    if (it != ids_.constEnd()) {
        id = it.value();
    } else {
        // A slot freed by release() is used again before the pool grows.
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            id = static_cast<std::uint32_t>(pool_.size());
            pool_.emplace_back();
        }
        pool_[id].text = text;
        // The leading number and the whole-text number are worked out only when a distinct text
        // enters the pool. Later retains of the same text reuse them.
        pool_[id].leading = Grid::LeadingNumberWithExponent(text);
        pool_[id].number = text.trimmed().toDouble(&pool_[id].isNumber);
        // Starts at 0 for both new and reused slots. The increment below counts this retain.
        pool_[id].refs = 0;
        ids_.insert(text, id);
    }
    ++pool_[id].refs;
    lastRetained_ = id;
    return id;
}

void GridCells::release(std::uint64_t id) {
    Pooled& p = pool_[static_cast<std::size_t>(id)];
    // The slot is freed only when its last reference goes.
    if (--p.refs > 0) return;
    ids_.remove(p.text);
    p.text = QString();
    free_.push_back(static_cast<std::uint32_t>(id));
    // Once every slot is free, the ids start again from 0. The size check in retain() keeps the
    // stale lastRetained_ from being used.
    if (free_.size() == pool_.size()) {  // nothing pooled any more
        pool_.clear();
        free_.clear();
    }
}

void GridCells::releaseRows(int c, std::size_t r1, std::size_t r2) {
    // Skips the walk over the rows when nothing is pooled.
    if (pool_.empty()) return;
    for (std::size_t r = r1; r < r2; ++r) {
        const Content k = content(c, r);
        if (k.tag == kPooledText) release(k.bits);
    }
}

// ---- shape -------------------------------------------------------------------

void GridCells::setCols(int n) {
    // A negative count is treated as 0 columns.
    n = std::max(0, n);
    // The dropped columns' texts are released while the columns still exist, because releaseRows
    // reads them through content().
    if (n < cols_)
        for (int c = n; c < cols_; ++c) releaseRows(c, 0, rows());
    const std::size_t m = static_cast<std::size_t>(n);
    list_.forEachBlock([&](Block& blk) {
        if (m < blk.cols.size()) {
            blk.cols.resize(m);
            return;
        }
        while (blk.cols.size() < m) {
            // A new column is white even in a row coloured as a whole before.
            Column col;
            // Column's default colour is kRowColour. Setting white stops a whole-row colour set
            // earlier from spreading to the new column.
            col.colour = Lane<std::uint32_t>(kWhite);
            blk.cols.push_back(std::move(col));
        }
    });
    cols_ = n;
    // Blocks added later are copied from fresh_, so fresh_ needs the same column count.
    fresh_.cols.resize(m);
}

void GridCells::setRows(std::size_t n) {
    // The texts in the rows being cut are released before the list drops those rows.
    if (n < rows())
        for (int c = 0; c < cols_; ++c) releaseRows(c, n, rows());
    list_.resize(n, freshBlock());
}

void GridCells::insertRow(std::size_t r) { insertRows(r, 1); }

void GridCells::insertRows(std::size_t r, std::size_t count) {
    // A few rows go into the block there; a long gap comes as whole fresh
    // blocks, so that it moves no rows (and a short one cuts no block).
    constexpr std::size_t kInPlace = 64;
    if (count == 0) return;
    if (count < kInPlace) {
        list_.insert(
            r, freshBlock(), [count](Block& blk, std::size_t off) { blk.insertRows(off, count); },
            count);
        return;
    }
    std::vector<Block> added;
    for (std::size_t left = count; left > 0;) {
        // A count of 2.5 × kFillTo makes blocks of kFillTo, kFillTo and kFillTo / 2 rows.
        const std::size_t n = std::min(left, BlockList<Block>::kFillTo);
        added.push_back(freshBlock());
        // With 0 old rows, Lane::resize only sets the lane's single value, so these blocks hold no
        // per-row data.
        added.back().resize(n);
        left -= n;
    }
    list_.insertBlocks(r, std::move(added));
}

void GridCells::eraseRow(std::size_t r) {
    // The pooled texts of the row are released before the row is erased.
    for (int c = 0; c < cols_; ++c) releaseRows(c, r, r + 1);
    list_.erase(r, [](Block& blk, std::size_t off) { blk.eraseRow(off); });
}

// ---- contents ----------------------------------------------------------------

GridCells::Content GridCells::content(int c, std::size_t r) const {
    // locate maps the grid row to a block index and the row's offset inside that block.
    const auto [b, off] = list_.locate(r);
    const Column& col = list_.block(b).cols[static_cast<std::size_t>(c)];
    return Content{col.tag.get(off), col.bits.get(off)};
}

void GridCells::setContent(int c, std::size_t r, Content v) {
    const auto [b, off] = list_.locate(r);
    Block& blk = list_.block(b);
    Column& col = blk.cols[static_cast<std::size_t>(c)];
    // The new value is stored without a retain, so a kPooledText passed here would never be
    // counted.
    if (col.tag.get(off) == kPooledText) release(col.bits.get(off));
    col.tag.set(off, v.tag, blk.n);
    col.bits.set(off, v.bits, blk.n);
}

void GridCells::setText(int c, std::size_t r, const QString& text) {
    const std::uint32_t id = retain(text);  // before the old one goes: it may be the same text
    const auto [b, off] = list_.locate(r);
    Block& blk = list_.block(b);
    Column& col = blk.cols[static_cast<std::size_t>(c)];
    if (col.tag.get(off) == kPooledText) release(col.bits.get(off));
    // The row count blk.n lets the lane turn per-row, or collapse again when its last row is
    // written.
    col.tag.set(off, kPooledText, blk.n);
    col.bits.set(off, id, blk.n);
}

void GridCells::clear(int c1, int c2, std::size_t r1, std::size_t r2) {
    for (int c = c1; c <= c2; ++c) {
        // Releases the texts for the same inclusive range, written as half-open [r1, r2 + 1).
        releaseRows(c, r1, r2 + 1);
        for (std::size_t r = r1; r <= r2;) {
            const auto [b, off] = list_.locate(r);
            Block& blk = list_.block(b);
            // Each pass stops at the end of a block. With r1 = 10, r2 = 20 and a first block of 15
            // rows, it fills rows 10 to 14, then goes on at row 15 in the next block.
            const std::size_t end = std::min(blk.n, off + (r2 + 1 - r));
            Column& col = blk.cols[static_cast<std::size_t>(c)];
            col.tag.fill(off, end, kEmpty, blk.n);
            col.bits.fill(off, end, 0, blk.n);
            r += end - off;
        }
    }
}

// ---- colours -------------------------------------------------------------------

std::uint32_t GridCells::colour(int c, std::size_t r) const {
    const auto [b, off] = list_.locate(r);
    const Block& blk = list_.block(b);
    const std::uint32_t own = blk.cols[static_cast<std::size_t>(c)].colour.get(off);
    // kRowColour is a marker, not a colour: it sends the lookup to the row's colour.
    return own == kRowColour ? blk.rowColour.get(off) : own;
}

void GridCells::setColour(int c, std::size_t r, std::uint32_t bgr) {
    const auto [b, off] = list_.locate(r);
    Block& blk = list_.block(b);
    // This sets the cell's own colour, which is read before its row's colour.
    blk.cols[static_cast<std::size_t>(c)].colour.set(off, bgr, blk.n);
}

void GridCells::setRowColour(std::size_t r, std::uint32_t bgr) {
    fillColour(0, cols_ - 1, r, r, bgr);
}

void GridCells::fillColour(int c1, int c2, std::size_t r1, std::size_t r2, std::uint32_t bgr) {
    // When every column is covered, the row colour is set and each cell points at it, so a whole
    // block collapses to single values.
    const bool wholeRows = c1 == 0 && c2 == cols_ - 1;
    for (std::size_t r = r1; r <= r2;) {
        const auto [b, off] = list_.locate(r);
        Block& blk = list_.block(b);
        const std::size_t end = std::min(blk.n, off + (r2 + 1 - r));
        if (wholeRows) {
            // The row's colour, and every cell takes it.
            blk.rowColour.fill(off, end, bgr, blk.n);
            for (Column& col : blk.cols) col.colour.fill(off, end, kRowColour, blk.n);
        } else {
            for (int c = c1; c <= c2; ++c)
                blk.cols[static_cast<std::size_t>(c)].colour.fill(off, end, bgr, blk.n);
        }
        r += end - off;
    }
}

// ---- selection and marks -------------------------------------------------------------------

void GridCells::setFlag(std::size_t r, std::uint8_t bit, bool on) {
    const auto [b, off] = list_.locate(r);
    Block& blk = list_.block(b);
    const std::uint8_t was = blk.flags.get(off);
    // Only the given bit changes. With was = 3, clearing kMarkFlag (2) leaves 1.
    blk.flags.set(off, static_cast<std::uint8_t>(on ? was | bit : was & ~bit), blk.n);
}

// ---- order -----------------------------------------------------------------------

void GridCells::reorder(const std::vector<std::size_t>& order) {
    const std::size_t n = order.size();
    std::vector<Block> blocks;
    blocks.reserve(n / BlockList<Block>::kFillTo + 1);
    for (std::size_t i = 0; i < n; i += BlockList<Block>::kFillTo) {
        const std::size_t count = std::min(n - i, BlockList<Block>::kFillTo);
        // Each new block holds kFillTo rows, except the last, which holds the rest.
        Block blk = freshBlock();  // a copy
        blk.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            // Ids are copied without retain or release, because each row appears exactly once and
            // so every count stays the same.
            const auto [b, off] = list_.locate(order[i + k]);
            const Block& from = list_.block(b);
            // The last write of each lane, at k = count - 1, squeezes it back to a single value
            // where all rows match.
            blk.flags.set(k, from.flags.get(off), count);
            blk.rowColour.set(k, from.rowColour.get(off), count);
            for (std::size_t c = 0; c < blk.cols.size(); ++c) {
                const Column& src = from.cols[c];
                Column& dst = blk.cols[c];
                dst.tag.set(k, src.tag.get(off), count);
                dst.bits.set(k, src.bits.get(off), count);
                dst.colour.set(k, src.colour.get(off), count);
            }
        }
        blocks.push_back(std::move(blk));
    }
    list_.assign(std::move(blocks));  // pooled texts move with their cells
}
