#include "platform/db/row_store.h"
#include "platform/db/connection.h"
#include "platform/db/pg_types.h"
#include <algorithm>
#include <cstring>
#include <libpq-fe.h>

namespace db {

namespace {

// A row: an offset (4 bytes, from the row's start) of every 16th column's value after the first 16, then
// each value as a tag and its bytes. Tag 0: null; odd: inline, length tag >> 1; even: shared text
// (tag >> 1) - 1 of the column.
constexpr int kStride = 16;
constexpr size_t kBlock = 256 * 1024;
// Texts of these lengths may be shared; a column stops sharing when, after kTrial look-ups, fewer than a
// quarter found their text.
constexpr int kMinShared = 2, kMaxShared = 256, kTrial = 256;
constexpr uint32_t kMaxSharedPerColumn = 1u << 16;
constexpr uint32_t kHeld = ~0u; // a row's block while it is read from the first part's result

// Writes a tag at `out`; returns the byte after it.
char* putTag(char* out, uint64_t v)
{
    while (v >= 0x80) {
        *out++ = char(v | 0x80);
        v >>= 7;
    }
    *out++ = char(v);
    return out;
}

// A hash of a short text, eight bytes at a time.
uint64_t hashOf(const char* s, size_t n)
{
    uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, s, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
        s += 8;
        n -= 8;
    }
    // the last bytes, by fixed-size reads
    uint64_t w = 0;
    if (n >= 4) {
        uint32_t four;
        std::memcpy(&four, s, 4);
        w = four;
        s += 4;
        n -= 4;
    }
    for (size_t i = 0; i < n; ++i)
        w = (w << 8) | uint8_t(s[i]);
    h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 29);
}

uint64_t getTag(const char*& p)
{
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = uint8_t(*p++);
        v |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
    }
}

int checkpoints(int columns) { return columns > 0 ? (columns - 1) / kStride : 0; }

} // namespace

void RowStore::clear()
{
    columns_.clear();
    sharedTexts_.clear();
    blocks_.clear();
    blockUsed_ = blockSize_ = 0;
    rows_.clear();
    rows_.shrink_to_fit();
    held_.reset();
    heldValues_.clear();
    bytes_ = 0;
}

void RowStore::reset(const Result& shape)
{
    clear();
    columns_.resize(size_t(shape.columnCount()));
    for (int c = 0; c < shape.columnCount(); ++c)
        columns_[size_t(c)].oid = shape.columnType(c);
}

uint32_t RowStore::sharedId(Column& c, const char* s, int len)
{
    const std::string_view key(s, size_t(len));
    ++c.looked;
    if (c.places.empty())
        c.places.assign(64, 0);
    size_t mask = c.places.size() - 1;
    size_t at = hashOf(s, size_t(len)) & mask;
    for (; c.places[at]; at = (at + 1) & mask)
        if (c.shared[c.places[at] - 1] == key) {
            ++c.found;
            return c.places[at];
        }
    if (c.looked >= kTrial && c.found * 4 < c.looked) {
        // values of this column do not repeat: its texts stay in the rows
        c.sharing = false;
        c.places = {};
        return 0;
    }
    if (c.shared.size() >= kMaxSharedPerColumn)
        return 0;
    sharedTexts_.emplace_back(key);
    const std::string_view kept(sharedTexts_.back());
    c.shared.push_back(kept);
    const auto id = uint32_t(c.shared.size()); // 1 + its index
    c.places[at] = id;
    if (c.shared.size() * 2 > c.places.size()) {
        // half full: twice the room, every text placed again
        c.places.assign(c.places.size() * 2, 0);
        mask = c.places.size() - 1;
        for (uint32_t i = 0; i < c.shared.size(); ++i) {
            size_t to = hashOf(c.shared[i].data(), c.shared[i].size()) & mask;
            while (c.places[to])
                to = (to + 1) & mask;
            c.places[to] = i + 1;
        }
    }
    bytes_ += kept.size() + 48;
    return id;
}

const char* RowStore::store(const char* bytes, size_t size)
{
    if (size > blockSize_ - blockUsed_) {
        blockSize_ = std::max(kBlock, size);
        blocks_.push_back(std::make_unique<char[]>(blockSize_));
        blockUsed_ = 0;
        bytes_ += blockSize_;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, bytes, size);
    blockUsed_ += size;
    return at;
}

int RowStore::append(const std::shared_ptr<const Result>& r)
{
    if (held_) {
        // more rows: the first part is copied in before them, in its place
        const std::shared_ptr<const Result> held = std::move(held_);
        heldValues_.clear();
        rows_.clear();
        copy(*held);
    }
    const int first = rowCount();
    if (first == 0 && r->rowCount() <= kHeldRows) {
        held_ = r;
        rows_.reserve(size_t(r->rowCount()));
        for (int i = 0; i < r->rowCount(); ++i)
            rows_.push_back(Place{kHeld, uint32_t(i)});
        return 0;
    }
    copy(*r);
    return first;
}

void RowStore::copy(const Result& r)
{
    const int cols = columnCount();
    const int marks = checkpoints(cols);
    const int count = r.rowCount();
    pg_result* res = r.raw();
    rows_.reserve(rows_.size() + size_t(count));
    for (int row = 0; row < count; ++row) {
        // room for the offsets and the longest tags; a value's bytes are made room for as they come
        size_t room = size_t(marks) * 4 + size_t(cols) * 5;
        if (scratch_.size() < room)
            scratch_.resize(room);
        char* out = scratch_.data() + size_t(marks) * 4;
        for (int c = 0; c < cols; ++c) {
            if (c && c % kStride == 0) {
                const auto offset = uint32_t(out - scratch_.data());
                std::memcpy(scratch_.data() + (c / kStride - 1) * 4, &offset, 4);
            }
            // a null has no text, so only an empty one is asked whether it is null
            const int len = PQgetlength(res, row, c);
            if (len == 0 && PQgetisnull(res, row, c)) {
                *out++ = '\0';
                continue;
            }
            const char* s = PQgetvalue(res, row, c);
            Column& column = columns_[size_t(c)];
            if (column.sharing && len >= kMinShared && len <= kMaxShared)
                if (const uint32_t id = sharedId(column, s, len)) {
                    out = putTag(out, uint64_t(id) << 1);
                    continue;
                }
            const size_t used = size_t(out - scratch_.data());
            room += size_t(len);
            if (scratch_.size() < room) {
                scratch_.resize(std::max(room, scratch_.size() * 2));
                out = scratch_.data() + used;
            }
            out = putTag(out, (uint64_t(len) << 1) | 1);
            std::memcpy(out, s, size_t(len));
            out += len;
        }
        const char* at = store(scratch_.data(), size_t(out - scratch_.data()));
        rows_.push_back(Place{uint32_t(blocks_.size() - 1), uint32_t(at - blocks_.back().get())});
    }
}

RowStore::Text RowStore::text(int row, int col) const
{
    const Place& place = rows_[size_t(row)];
    if (place.block == kHeld) {
        pg_result* res = held_->raw();
        const int len = PQgetlength(res, int(place.offset), col);
        if (len == 0 && PQgetisnull(res, int(place.offset), col))
            return {};
        return {PQgetvalue(res, int(place.offset), col), len, false};
    }
    const char* start = blocks_[place.block].get() + place.offset;
    const char* p = start + checkpoints(columnCount()) * 4;
    int at = 0;
    if (const int mark = col / kStride) {
        uint32_t offset;
        std::memcpy(&offset, start + (mark - 1) * 4, 4);
        p = start + offset;
        at = mark * kStride;
    }
    for (;; ++at) {
        const uint64_t tag = getTag(p);
        if (at == col) {
            if (tag == 0)
                return {};
            if (tag & 1)
                return {p, int(tag >> 1), false};
            const auto id = uint32_t(tag >> 1);
            const std::string_view shared = columns_[size_t(col)].shared[id - 1];
            return {shared.data(), int(shared.size()), false, id};
        }
        if (tag & 1)
            p += tag >> 1;
    }
}

QVariant RowStore::value(int row, int col) const
{
    const Text t = text(row, col);
    if (t.null)
        return {};
    const Column& c = columns_[size_t(col)];
    if (held_ && rows_[size_t(row)].block == kHeld) {
        // a value of the first part is converted once: grids read a cell at every paint
        if (heldValues_.empty())
            heldValues_.resize(columns_.size());
        std::vector<QVariant>& values = heldValues_[size_t(col)];
        if (values.empty())
            values.resize(size_t(held_->rowCount()));
        QVariant& v = values[size_t(row)];
        if (!v.isValid())
            v = valueOfServerText(c.oid, t.data, t.length);
        return v;
    }
    if (!t.shared)
        return valueOfServerText(c.oid, t.data, t.length);
    // a repeated text is converted once: its rows share the value
    if (c.values.size() < c.shared.size())
        c.values.resize(c.shared.size());
    QVariant& v = c.values[t.shared - 1];
    if (!v.isValid())
        v = valueOfServerText(c.oid, t.data, t.length);
    return v;
}

bool RowStore::decimalValue(int row, int col, Decimal& out) const
{
    const Text t = text(row, col);
    return !t.null && decimalOfServerText(columns_[size_t(col)].oid, t.data, t.length, out);
}

} // namespace db
