// Writing through a static table: its edit buffer written back by rowid, and its rows
// after a delete.
#include "datasets/static_table.h"

#include "connection/database.h"
#include "connection/db_error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace core {

// Only a Browse state opens an edit; in any other state the call returns and any open buffer is
// kept.
void StaticTable::edit() {
    ensureActive();
    if (state_ != State::Browse) return;
    if (!editable()) throw DbError(QStringLiteral("This data set cannot be modified."));
    const DataRow* r = currentRow();
    if (!r) throw DbError(QStringLiteral("There is no current record to edit."));
    // The buffer starts as a copy of the current row, and changed_ marks which fields post() will
    // write.
    buffer_ = r->values;
    changed_.assign(columnCount(), false);
    state_ = State::Edit;
}

void StaticTable::append() {
    ensureBrowse();
    if (!editable()) throw DbError(QStringLiteral("This data set cannot be modified."));
    // A new row starts with all values empty, and only the fields set afterwards are sent to the
    // insert.
    buffer_ = QVector<QVariant>(columnCount());
    changed_.assign(columnCount(), false);
    state_ = State::Insert;
}

void StaticTable::setValue(const QString& field, const QVariant& value) {
    ensureActive();
    // Setting a value while browsing opens an edit first, which throws when the data set is read
    // only.
    if (state_ == State::Browse) edit();
    const int idx = fieldIndex(field);
    if (idx < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    buffer_[idx] = value;
    changed_[idx] = true;
}

void StaticTable::checkWidths(const QVector<QVariant>& values) const {
    const QStringList fields = fieldNames();
    for (int i = 0; i < fields.size(); ++i) {
        const int width = widthAt(i);
        // Unchanged fields, widths of zero or less and null values are not checked. For example,
        // width 2 with "ABC" throws, naming 3 characters.
        if (!changed_[i] || width <= 0 || isNullValue(values[i])) continue;
        const QString t = values[i].toString();
        if (t.size() > width)
            throw DbError(QStringLiteral("The value \"%1\" is too long for the field %2 (at most %3 characters).")
                              .arg(t, fields[i])
                              .arg(width));
    }
}

void StaticTable::post() {
    ensureActive();
    if (state_ == State::Browse) return;
    // Widths are checked before any SQL runs, so a value that is too long writes nothing and
    // leaves the edit open.
    checkWidths(buffer_);
    QSqlDatabase database = db();
    QStringList cols;
    QVariantList vals;
    const QStringList fields = fieldNames();
    for (int i = 0; i < fields.size(); ++i) {
        if (!changed_[i]) continue;
        cols << fields[i];
        vals << buffer_[i];
    }
    qint64 rowid = -1;
    if (state_ == State::Edit) {
        rowid = currentRow()->rowid;
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols) sets << quoteIdent(c) + QStringLiteral("=?");
            vals << rowid;
            // Only the changed columns are updated, and the rowid is bound after them as the last
            // parameter.
            const int n = execSql(database, QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(quoteIdent(table_), sets.join(',')),
                                  vals);
            // When no row was updated, the error is thrown while the state is still Edit, so the
            // buffer survives for another try or a cancel.
            if (n != 1) throw DbError(QStringLiteral("The record was changed or deleted by another user."));
        }
    } else {
        QString text;
        if (cols.isEmpty()) {
            // An insert with no field set uses the table's defaults throughout.
            text = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(table_));
        } else {
            QStringList quoted, marks;
            for (const QString& c : cols) { quoted << quoteIdent(c); marks << QStringLiteral("?"); }
            text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdent(table_), quoted.join(','), marks.join(','));
        }
        QSqlQuery q(database);
        if (!q.prepare(text)) throw DbError(q.lastError().text(), text);
        for (int i = 0; i < vals.size(); ++i) q.bindValue(i, bindable(vals[i]));
        if (!q.exec()) throw DbError(q.lastError().text(), text);
        // The new row's rowid is taken from the last insert id, and the read-back below uses it.
        rowid = q.lastInsertId().toLongLong();
    }

    // The stored row is read back, so the data set shows what the database holds.
    DataRow stored;
    stored.rowid = rowid;
    // The buffer stands in when the read-back fails or finds no row; a field missing from the read
    // record also keeps its buffer value.
    stored.values = buffer_;
    QSqlQuery q(database);
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid=?").arg(quoteIdent(table_)));
    q.bindValue(0, rowid);
    if (q.exec() && q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < fields.size(); ++i) {
            const int k = rec.indexOf(fields[i]);
            if (k >= 0) stored.values[i] = q.value(k);
        }
    }
    const bool inserted = state_ == State::Insert;
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
    if (!inserted) {
        // The row is replaced at the same view index without filtering or sorting again, so it
        // stays in place even if it no longer matches.
        rows_.replace(cur_, std::move(stored));
        emit dataChanged(index(cur_, 0), index(cur_, columnCount() - 1));
    } else {
        beginInsertRows({}, rows_.size(), rows_.size());
        rows_.append(std::move(stored));
        endInsertRows();
        eof_ = bof_ = false;
        // The appended row sits at the end of the view and becomes the current row.
        moveTo(rows_.size() - 1, true);
    }
    // Another program's commit seen while the edit was open is read now.
    followLater();
}

void StaticTable::cancel() {
    if (state_ == State::Edit || state_ == State::Insert) {
        state_ = State::Browse;
        buffer_.clear();
        changed_.clear();
        // Commits seen while the edit was open are looked at once it is cancelled.
        followLater();
    }
}

void StaticTable::removed() {
    const int at = cur_;
    beginRemoveRows({}, at, at);
    rows_.remove(at);
    endRemoveRows();
    // The next current row is the one that moved into the gap, or the new last row. For example,
    // removing row 4 of 5 moves to row 3, and removing the only row leaves none.
    const int next = rows_.size() == 0 ? -1 : std::min(at, rows_.size() - 1);
    eof_ = bof_ = rows_.size() == 0;
    moveTo(next, true);
}

}  // namespace core
