/*
 * Reads a seed file whole as UTF-8 and keeps it as a header and rows split on bare commas and line
 * feeds, with no quoting. read accepts only text that this splitting restores, setValue refuses
 * values that would break it, and write joins the same way through QSaveFile.
 */
#include "seed_table.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace mapgen {

namespace {
[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }
}  // namespace

SeedTable SeedTable::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + path);
    const QString text = QString::fromUtf8(file.readAll());
    // Quotes and CR are refused rather than parsed, so no cell is ever unquoted or a line end
    // changed when rewritten.
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r')))
        fail(path + QStringLiteral(": quoted cells and CR line ends are not handled"));
    // An empty file fails here, before the empty check below.
    if (!text.endsWith(QLatin1Char('\n'))) fail(path + QStringLiteral(": the last line has no line end"));
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast();  // after the final line end
    if (lines.isEmpty()) fail(path + QStringLiteral(": empty"));
    SeedTable table;
    table.header_ = lines.takeFirst().split(QLatin1Char(','));
    for (const QString& line : lines) {
        QStringList cells = line.split(QLatin1Char(','));
        // A blank line splits into one empty cell, so it is refused unless the header has a single
        // column.
        if (cells.size() != table.header_.size()) fail(path + QStringLiteral(": bad line: ") + line);
        table.rows_.push_back(std::move(cells));
    }
    return table;
}

int SeedTable::column(const QString& name) const {
    const int c = int(header_.indexOf(name));
    if (c < 0) fail(QStringLiteral("no column ") + name);
    return c;
}

QString SeedTable::value(int row, const QString& name) const { return rows_.at(size_t(row)).at(column(name)); }

void SeedTable::setValue(int row, const QString& name, const QString& value) {
    // A comma, line feed or quote here would make the written line split differently on the next
    // read.
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('"')))
        fail(QStringLiteral("a seed cell cannot hold ") + value);
    rows_.at(size_t(row))[column(name)] = value;
}

void SeedTable::write(const QString& path) const {
    QString text = header_.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const QStringList& row : rows_) text += row.join(QLatin1Char(',')) + QLatin1Char('\n');
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        fail(QStringLiteral("cannot write ") + path);
}

}  // namespace mapgen
