#pragma once
// The ADIF file an import reads: its bytes, the lines the reading has passed, and
// which of the confirmations the user ticked the file can give.
#include "adif/adif_mapping.h"
#include "adif/import_reports.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace adif {

// The whole file; throws ImportError naming it when it cannot be read.
QByteArray readAdifFile(const QString& path);

// Lines of the file up to an offset, counted as the offset moves forward.
class LineCounter {
public:
    explicit LineCounter(const QByteArray& data) : data_(data) {}
    qsizetype linesTo(qsizetype offset);

private:
    const QByteArray& data_;
    qsizetype counted_ = 0;
    qsizetype breaks_ = 0;
};

// The confirmations an import takes: those ticked whose tag the file holds (a LoTW
// confirmation report states LoTW confirmations without the tag). For a ticked one
// the file lacks, tagMissing is called and it is not taken.
ReadOptions takenConfirmations(const AdifFileSummary& summary, ReadOptions ticked,
                               const std::function<void(ConfirmationSource)>& tagMissing);

}  // namespace adif
