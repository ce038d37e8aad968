#pragma once
// The rows a report prints: a cursor the report engine moves by index. One source
// reads a data set of the program; another holds rows in memory.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace core {
class DataSet;
}

namespace reports {

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int count() const = 0;
    // Makes row index (0-based) the current row.
    virtual void seek(int index) = 0;
    // A field of the current row; an invalid value when there is no current row.
    virtual QVariant value(const QString& field) const = 0;
    // The value as text; null gives an empty text.
    QString text(const QString& field) const;
};

// The rows of an open data set, in its order and through its filter.
class DataSetSource : public DataSource {
public:
    explicit DataSetSource(core::DataSet& data) : data_(data) {}
    int count() const override;
    void seek(int index) override;
    QVariant value(const QString& field) const override;

private:
    // The field's index in the data set, looked up once for as long as its fields stay.
    int fieldAt(const QString& field) const;

    core::DataSet& data_;
    mutable QStringList fields_;
    mutable QHash<QString, int> indexes_;
};

// Rows held in memory, for reports whose rows are not a query.
class MemorySource : public DataSource {
public:
    explicit MemorySource(QStringList fields, std::vector<QVariantList> rows = {});
    void addRow(const QVariantList& row);
    int count() const override { return static_cast<int>(rows_.size()); }
    void seek(int index) override;
    QVariant value(const QString& field) const override;

private:
    QStringList fields_;
    std::vector<QVariantList> rows_;
    int current_ = -1;
};

}  // namespace reports
