// Writing through a data set: a static one's edit buffer written back by rowid, and the
// delete of the current row, by rowid, that a windowed one allows too.
#include "datasets/dataset.h"

#include "connection/database.h"
#include "connection/db_error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace core {

// A data set already editing or inserting returns without changes. Otherwise the current row's
// values are copied into the buffer, and no field is marked changed yet.
void DataSet::edit() {
    ensureActive();
    if (state_ != State::Browse) return;
    if (!editable()) throw DbError(QStringLiteral("This data set cannot be modified."));
    const DataRow* r = currentRow();
    if (!r) throw DbError(QStringLiteral("There is no current record to edit."));
    buffer_ = r->values;
    changed_.assign(fields_.size(), false);
    state_ = State::Edit;
}

// The buffer starts with one null value per field; only the fields later set through setValue are
// written by post.
void DataSet::append() {
    ensureBrowse();
    if (!editable()) throw DbError(QStringLiteral("This data set cannot be modified."));
    buffer_ = QVector<QVariant>(fields_.size());
    changed_.assign(fields_.size(), false);
    state_ = State::Insert;
}

void DataSet::setValue(const QString& field, const QVariant& value) {
    ensureActive();
    // Setting a value while browsing starts an edit of the current row implicitly.
    if (state_ == State::Browse) edit();
    const int idx = fieldIndex(field);
    if (idx < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    buffer_[idx] = value;
    changed_[idx] = true;
}

// Only changed, non-null values in columns with a declared width are checked, measured in QString
// characters. For example, width 2 and the value "VAX" (3 characters) throws.
void DataSet::checkWidths(const QVector<QVariant>& values) const {
    for (int i = 0; i < fields_.size(); ++i) {
        if (!changed_[i] || widths_[i] <= 0 || isNullValue(values[i])) continue;
        const QString t = values[i].toString();
        if (t.size() > widths_[i])
            throw DbError(QStringLiteral("The value \"%1\" is too long for the field %2 (at most %3 characters).")
                              .arg(t, fields_[i])
                              .arg(widths_[i]));
    }
}

// In Browse there is nothing to post. The width check runs before any SQL, so a value that is too
// long leaves the database untouched.
void DataSet::post() {
    ensureActive();
    if (state_ == State::Browse) return;
    checkWidths(buffer_);
    QSqlDatabase database = db();
    QStringList cols;
    QVariantList vals;
    for (int i = 0; i < fields_.size(); ++i) {
        if (!changed_[i]) continue;
        cols << fields_[i];
        vals << buffer_[i];
    }
    qint64 rowid = -1;
    if (state_ == State::Edit) {
        rowid = currentRow()->rowid;
        // An edit with no changed field runs no UPDATE, but the row is still read back below.
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols) sets << quoteIdent(c) + QStringLiteral("=?");
            // The rowid is appended last because it binds to the WHERE placeholder, which comes
            // after every SET value.
            vals << rowid;
            const int n = execSql(database, QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(quoteIdent(baseTable_), sets.join(',')),
                                  vals);
            if (n != 1) throw DbError(QStringLiteral("The record was changed or deleted by another user."));
        }
    } else {
        QString text;
        // An insert with no changed field lets the table supply its defaults.
        if (cols.isEmpty()) {
            text = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(baseTable_));
        } else {
            QStringList quoted, marks;
            for (const QString& c : cols) { quoted << quoteIdent(c); marks << QStringLiteral("?"); }
            text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdent(baseTable_), quoted.join(','), marks.join(','));
        }
        QSqlQuery q(database);
        if (!q.prepare(text)) throw DbError(q.lastError().text(), text);
        for (int i = 0; i < vals.size(); ++i) q.bindValue(i, bindable(vals[i]));
        if (!q.exec()) throw DbError(q.lastError().text(), text);
        // The new row's rowid comes from the driver's last insert id and is used for the
        // read-back.
        rowid = q.lastInsertId().toLongLong();
    }

    // The stored row is read back, so the data set shows what the database holds.
    DataRow stored;
    // The buffer is the fallback: if the SELECT fails or finds no row, the values posted stay.
    // Columns are matched to fields by name.
    stored.rowid = rowid;
    stored.values = buffer_;
    QSqlQuery q(database);
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid=?").arg(quoteIdent(baseTable_)));
    q.bindValue(0, rowid);
    if (q.exec() && q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < fields_.size(); ++i) {
            const int k = rec.indexOf(fields_[i]);
            if (k >= 0) stored.values[i] = q.value(k);
        }
    }
    // This is taken before the state returns to Browse, because the state decides between
    // replacing the current row and appending a new one.
    const bool inserted = state_ == State::Insert;
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
    if (!inserted) {
        rows_.replace(cur_, std::move(stored));
        emit dataChanged(index(cur_, 0), index(cur_, columnCount() - 1));
        return;
    }
    // A new row is appended at the end of the rows and made current, whatever the sort would place
    // it.
    beginInsertRows({}, rows_.size(), rows_.size());
    rows_.append(std::move(stored));
    endInsertRows();
    eof_ = bof_ = false;
    moveTo(rows_.size() - 1, true);
}

// Discards the buffer without writing anything; in Browse it does nothing.
void DataSet::cancel() {
    if (state_ == State::Edit || state_ == State::Insert) {
        state_ = State::Browse;
        buffer_.clear();
        changed_.clear();
    }
}

void DataSet::remove() {
    ensureBrowse();
    // The table's writes are followed before the current row is read, so the rowid deleted is the
    // one shown now.
    follow();
    const DataRow* r = currentRow();
    if (!r) throw DbError(QStringLiteral("There is no current record to delete."));
    if (baseTable_.isEmpty()) throw DbError(QStringLiteral("This data set cannot be modified."));
    const int n = execSql(db(), QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quoteIdent(baseTable_)), {r->rowid});
    if (n != 1) throw DbError(QStringLiteral("The record was changed or deleted by another user."));
    // Its own write is then followed like any other.
    if (windowActive_) {
        // Its own write is followed as any other: the row now at the deleted one's place.
        follow();
        return;
    }
    const int at = cur_;
    beginRemoveRows({}, at, at);
    rows_.remove(at);
    endRemoveRows();
    // The cursor stays at the same index, or moves to the new last row. For example, deleting
    // index 2 of 3 rows stands on 1; deleting the only row stands on -1 with bof and eof true.
    const int next = rows_.size() == 0 ? -1 : std::min(at, rows_.size() - 1);
    eof_ = bof_ = rows_.size() == 0;
    moveTo(next, true);
}

}  // namespace core
