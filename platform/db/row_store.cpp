#include "platform/db/row_store.h"
#include "platform/db/connection.h"
#include "platform/db/pg_types.h"
#include <algorithm>
#include <cstring>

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

void putTag(std::string& out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(char(v | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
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
    if (const auto it = c.ids.find(key); it != c.ids.end()) {
        ++c.found;
        return it->second + 1;
    }
    if (c.looked >= kTrial && c.found * 4 < c.looked) {
        // values of this column do not repeat: its texts stay in the rows
        c.sharing = false;
        c.ids = {};
        return 0;
    }
    if (c.shared.size() >= kMaxSharedPerColumn)
        return 0;
    sharedTexts_.emplace_back(key);
    const std::string_view kept(sharedTexts_.back());
    const auto id = uint32_t(c.shared.size());
    c.shared.push_back(kept);
    c.ids.emplace(kept, id);
    bytes_ += kept.size() + 48;
    return id + 1;
}

const char* RowStore::store(const std::string& bytes)
{
    if (bytes.size() > blockSize_ - blockUsed_) {
        blockSize_ = std::max(kBlock, bytes.size());
        blocks_.push_back(std::make_unique<char[]>(blockSize_));
        blockUsed_ = 0;
        bytes_ += blockSize_;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, bytes.data(), bytes.size());
    blockUsed_ += bytes.size();
    return at;
}

int RowStore::append(const Result& r)
{
    const int first = rowCount();
    const int cols = columnCount();
    const int marks = checkpoints(cols);
    rows_.reserve(rows_.size() + size_t(r.rowCount()));
    for (int row = 0; row < r.rowCount(); ++row) {
        std::string& out = scratch_;
        out.assign(size_t(marks) * 4, '\0');
        for (int c = 0; c < cols; ++c) {
            if (c && c % kStride == 0) {
                const auto offset = uint32_t(out.size());
                std::memcpy(out.data() + (c / kStride - 1) * 4, &offset, 4);
            }
            if (r.isNull(row, c)) {
                out.push_back('\0');
                continue;
            }
            const char* s = r.rawValue(row, c);
            const int len = r.rawLength(row, c);
            Column& column = columns_[size_t(c)];
            if (column.sharing && len >= kMinShared && len <= kMaxShared)
                if (const uint32_t id = sharedId(column, s, len)) {
                    putTag(out, uint64_t(id) << 1);
                    continue;
                }
            putTag(out, (uint64_t(len) << 1) | 1);
            out.append(s, size_t(len));
        }
        const char* at = store(out);
        rows_.push_back(Place{uint32_t(blocks_.size() - 1), uint32_t(at - blocks_.back().get())});
    }
    return first;
}

RowStore::Text RowStore::text(int row, int col) const
{
    const Place& place = rows_[size_t(row)];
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
            const std::string_view shared = columns_[size_t(col)].shared[size_t((tag >> 1) - 1)];
            return {shared.data(), int(shared.size()), false};
        }
        if (tag & 1)
            p += tag >> 1;
    }
}

QVariant RowStore::value(int row, int col) const
{
    const Text t = text(row, col);
    return t.null ? QVariant() : valueOfServerText(columns_[size_t(col)].oid, t.data, t.length);
}

bool RowStore::decimalValue(int row, int col, Decimal& out) const
{
    const Text t = text(row, col);
    return !t.null && decimalOfServerText(columns_[size_t(col)].oid, t.data, t.length, out);
}

} // namespace db
