#pragma once
// What a windowed view knows of how many rows its query gives, which is what it has told
// its grids: nothing yet; some rows (more may follow as the grids scroll to them); or
// every row, counted (and counted again after every change of the table).
// A plain value: any thread, no SQL, nothing thrown.

namespace core {

class KnownRows {
public:
    enum class Kind { Unknown, Partly, Counted };

    KnownRows() = default;
    // Some rows, told of: more may follow.
    static KnownRows some(int rows) { return rows > 0 ? KnownRows(Kind::Partly, rows) : KnownRows(); }
    // Every row, counted.
    static KnownRows all(int rows) { return KnownRows(Kind::Counted, rows > 0 ? rows : 0); }

    Kind kind() const { return kind_; }
    bool counted() const { return kind_ == Kind::Counted; }
    // The rows the grids are told of: every row once counted.
    int rows() const { return rows_; }
    // As much known over another number of rows: counted stays counted.
    KnownRows withRows(int rows) const { return counted() ? all(rows) : some(rows); }

    bool operator==(const KnownRows&) const = default;

private:
    KnownRows(Kind kind, int rows) : kind_(kind), rows_(rows) {}
    Kind kind_ = Kind::Unknown;
    int rows_ = 0;
};

}  // namespace core
