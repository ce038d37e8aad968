#pragma once
// The ADIF file an import reads: its bytes, the lines the reading has passed, and
// which of the confirmations the user ticked the file can give.
#include "adif/adif_mapping.h"
#include "adif/import_reports.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

namespace adif {

// The bytes of an ADIF file, mapped into memory rather than read into it. The pages
// the reading has passed can be given back, so an import's memory does not grow with
// the file's size.
class AdifFile {
public:
    // Throws ImportError naming the file when it cannot be read.
    explicit AdifFile(const QString& path);
    ~AdifFile();
    AdifFile(const AdifFile&) = delete;
    AdifFile& operator=(const AdifFile&) = delete;

    const QByteArray& data() const { return data_; }
    // Gives back the memory that holds the bytes before offset, from where the last
    // call left off (or from the beginning, when offset lies before it: a new pass);
    // they are read from the file again if they are looked at again.
    void release(qsizetype offset);

private:
    QFile file_;
    QByteArray data_;
    uchar* map_ = nullptr;
    qsizetype released_ = 0;
};

// Where the text first holds the ADIF text (a tag's opening such as "<CNTY:"),
// compared without regard to case; -1 when it does not. passed, when given, hears how
// far the search has got, so that memory holding the bytes before can be given back.
qsizetype indexOfNoCase(const QByteArray& data, const char* text, const std::function<void(qsizetype)>& passed = {});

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
