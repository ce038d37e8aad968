#pragma once
// A seed file of the delivered database (plain comma-separated text, first line
// the column names) edited cell by cell: every cell not set is written back
// exactly as it was read, and the rows keep their order.
#include <QString>
#include <QStringList>
#include <vector>

namespace mapgen {

class SeedTable {
public:
    // Throws std::runtime_error when the file is missing, quoted, or has a line
    // whose number of cells differs from the header's.
    static SeedTable read(const QString& path);

    int rowCount() const { return int(rows_.size()); }
    QString value(int row, const QString& column) const;
    void setValue(int row, const QString& column, const QString& value);
    // Replaces the file in one step: either the old or the new text is there.
    void write(const QString& path) const;

private:
    int column(const QString& name) const;

    QStringList header_;
    std::vector<QStringList> rows_;
};

}  // namespace mapgen
