// The data set as the table model of its grids. No method here lets an exception out:
// a row that cannot be read shows empty and the error is shown once (ReadErrors).
#include "datasets/dataset.h"
#include "connection/db_error.h"
#include "datasets/read_errors.h"


namespace core {

int DataSet::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return windowActive_ ? known_ : rows_.size();
}

int DataSet::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant DataSet::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= fields_.size()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const DataRow* r = nullptr;
    if (windowActive_) follower_.checkOthers();  // another program's commit shows at the next turn
    if (!windowActive_) {
        r = rows_.at(index.row());
    } else if (index.row() == cur_ && cur_ >= 0) {
        r = &curRow_;
    } else if (!errors_->holdingOff()) {
        try {
            r = window_.rowAt(index.row());
            errors_->succeeded();
        } catch (const DbError& e) {
            errors_->failed(e);
        } catch (const std::exception& e) {
            errors_->failed(QString::fromLocal8Bit(e.what()));
        }
    }
    if (!r) return {};
    const QVariant& v = r->values[index.column()];
    return isNullValue(v) ? QVariant(QString()) : v;
}

QVariant DataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < fields_.size()) return fields_[section];
    if (orientation == Qt::Vertical) return section + 1;
    return {};
}

bool DataSet::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !windowActive_ || state_ == State::Inactive || counted_) return false;
    return window_.knownCount() < 0 || known_ < window_.knownCount();
}

void DataSet::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent) || errors_->holdingOff()) return;
    try {
        follow();
        if (!canFetchMore(parent)) return;
        // Reads the block that holds the first row the grids do not know of yet; a short
        // block tells where the rows end.
        if (!hasRow(known_) && window_.knownCount() < 0) window_.setKnownCount(known_);
        const int blockEnd = (known_ / blockRows_ + 1) * blockRows_;
        const qint64 total = window_.knownCount();
        growKnown(total >= 0 ? static_cast<int>(std::min<qint64>(blockEnd, total)) : blockEnd);
        errors_->succeeded();
    } catch (const DbError& e) {
        errors_->failed(e);
    }
}

void DataSet::fetchAll() noexcept {
    if (!windowActive_ || state_ != State::Browse || errors_->holdingOff()) return;
    try {
        follow();
        const int n = totalRows();
        counted_ = true;
        growKnown(n);
        errors_->succeeded();
    } catch (const DbError& e) {
        errors_->failed(e);
    } catch (...) {
    }
}

// A data set that no grid shows follows the writes when it is next asked.
void DataSet::onTableChanged() noexcept {
    if (!windowActive_ || state_ == State::Inactive || !hasViews()) return;
    try {
        follow();
        errors_->succeeded();
    } catch (const DbError& e) {
        errors_->failed(e);
    } catch (...) {
    }
}

}  // namespace core
