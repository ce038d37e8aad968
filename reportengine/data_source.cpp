#include "reportengine/data_source.h"

#include "datasets/dataset.h"

namespace reports {

QString DataSource::text(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

int DataSetSource::count() const { return data_.isActive() ? data_.recordCount() : 0; }

void DataSetSource::seek(int index) { data_.setRecNo(index); }

QVariant DataSetSource::value(const QString& field) const {
    if (!data_.isActive() || data_.isEmpty()) return {};
    const int at = fieldAt(field);
    return at < 0 ? data_.value(field) : data_.valueAt(at);  // an unknown field throws as ever
}

int DataSetSource::fieldAt(const QString& field) const {
    // A report reads its data set again and again with the same fields: mostly the very
    // same list, else one with the same names when the data set was opened again.
    if (const QStringList now = data_.fieldNames(); now.constData() != fields_.constData()) {
        if (now != fields_) indexes_.clear();
        fields_ = now;
    }
    if (auto it = indexes_.constFind(field); it != indexes_.cend()) return *it;
    const int at = data_.fieldIndex(field);
    indexes_.insert(field, at);
    return at;
}

MemorySource::MemorySource(QStringList fields, std::vector<QVariantList> rows)
    : fields_(std::move(fields)), rows_(std::move(rows)) {}

void MemorySource::addRow(const QVariantList& row) { rows_.push_back(row); }

void MemorySource::seek(int index) {
    if (index >= 0 && index < count()) current_ = index;
}

QVariant MemorySource::value(const QString& field) const {
    if (current_ < 0 || current_ >= count()) return {};
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i < rows_[current_].size() ? rows_[current_][i] : QVariant();
    return {};
}

}  // namespace reports
