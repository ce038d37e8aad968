#include "adif/import_input.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace adif {

QByteArray readAdifFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ImportError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return data;
}

qsizetype LineCounter::linesTo(qsizetype offset) {
    const char* d = data_.constData();
    breaks_ += std::count(d + counted_, d + offset, '\n');
    counted_ = offset;
    return offset > 0 && d[offset - 1] != '\n' ? breaks_ + 1 : breaks_;
}

ReadOptions takenConfirmations(const AdifFileSummary& summary, ReadOptions ticked,
                               const std::function<void(ConfirmationSource)>& tagMissing) {
    if (ticked.eqsl && !summary.eqslTag) {
        ticked.eqsl = false;
        if (tagMissing) tagMissing(ConfirmationSource::Eqsl);
    }
    if (ticked.lotw && !summary.lotwTag && !summary.lotwReport) {
        ticked.lotw = false;
        if (tagMissing) tagMissing(ConfirmationSource::Lotw);
    }
    return ticked;
}

}  // namespace adif
