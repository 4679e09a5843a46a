#pragma once
#include <QVariant>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class Result;
class Decimal;

// The rows a dataset read, kept as the server's text in a compact form of its own instead of the results
// they came in: each row is one run of bytes (a length before each value, a null as a length of its own,
// an offset every 16 columns to reach a column quickly), and a column whose values repeat (names, cities,
// an emitter's address) keeps each text once and its rows refer to it. Values are converted on access as a
// result converts them. A first part of at most kHeldRows rows (a list's first screen) is read from its
// result as it came until more rows come: then it is copied in with them.
class RowStore {
public:
    static constexpr int kHeldRows = 100;

    // Forgets the rows and takes the columns (types) of `shape`.
    void reset(const Result& shape);
    void clear();
    // Appends every row of `r` (of the columns given to reset); returns the index of the first.
    int append(const std::shared_ptr<const Result>& r);
    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return int(columns_.size()); }

    bool isNull(int row, int col) const { return text(row, col).null; }
    QVariant value(int row, int col) const;
    // The exact decimal of a number column; false for null and other types (as Result::decimalValue).
    bool decimalValue(int row, int col, Decimal& out) const;
    // Bytes held, rows and shared texts together.
    size_t bytes() const { return bytes_; }

private:
    struct Text {
        const char* data = nullptr;
        int length = 0;
        bool null = true;
        uint32_t shared = 0; // 1 + the id of a shared text
    };
    struct Column {
        unsigned oid = 0;
        std::vector<std::string_view> shared; // texts kept once, by id
        mutable std::vector<QVariant> values; // their values, converted once when first read
        std::vector<uint32_t> places;         // open addressing over the shared texts: 1 + id, 0 free
        int looked = 0, found = 0;
        bool sharing = true; // stops for a column whose values do not repeat
    };
    struct Place {
        uint32_t block, offset;
    };
    Text text(int row, int col) const;
    void copy(const Result& r);
    uint32_t sharedId(Column& c, const char* s, int len);
    const char* store(const char* bytes, size_t size);

    std::vector<Column> columns_;
    std::deque<std::string> sharedTexts_; // stable storage of the shared texts
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t blockUsed_ = 0, blockSize_ = 0;
    std::vector<Place> rows_;
    std::shared_ptr<const Result> held_;                    // the first part while it is read from its result
    mutable std::vector<std::vector<QVariant>> heldValues_; // its values by column, converted once when read
    std::string scratch_;
    size_t bytes_ = 0;
};

} // namespace db
