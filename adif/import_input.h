#pragma once
// The ADIF file an import reads: its bytes, the lines the reading has passed, and
// which of the confirmations the user ticked the file can give.
#include "adif/adif_mapping.h"
#include "adif/adif_source.h"
#include "adif/import_reports.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

namespace adif {

// How a file is read: the size of a piece, the most held at a time, and for tests a
// call after each piece read (with the offset the piece ends at).
struct FileReading {
    qsizetype piece = 256 << 10;
    qsizetype window = 2 << 20;
    std::function<void(qint64 end)> pieceRead;
};

// The ADIF file at a path, read in pieces as the reading goes (see AdifSource). A file
// that shrinks or is written to while it is read ends where the reading had got, and
// changed() tells so.
class AdifFile : public AdifSource {
public:
    // Throws ImportError naming the file when it cannot be read, or when it is written
    // in an encoding the reading does not take (UTF-16 or UTF-32).
    explicit AdifFile(const QString& path, const FileReading& reading = {});
    const QString& path() const { return path_; }

protected:
    qint64 readAt(qint64 offset, char* to, qint64 count) override;

private:
    struct Opened {
        qint64 size = 0;
        qint64 modified = 0;  // nanoseconds
        bool plain = true;
    };
    static Opened open(QFile& file, const QString& path);
    bool stillAsOpened() const;

    QString path_;
    QFile file_;
    Opened opened_;
    QByteArray whole_;  // a file that is not a plain file, read whole when opened
    std::function<void(qint64)> pieceRead_;
};

// What is said when the file at path changed while it was read: the reading took
// only what came before the change; then, the consequence for the work at hand.
QString fileChangedText(const QString& path, const QString& consequence);

// The encoding a file beginning with these bytes is written in, when it is one the
// reading does not take ("UTF-16, little-endian"); empty for UTF-8, ASCII and Latin-1.
QString unreadableEncoding(QByteArrayView beginning);

// Where the text first holds the ADIF text (a tag's opening such as "<CNTY:"),
// compared without regard to case; -1 when it does not.
qsizetype indexOfNoCase(AdifSource& text, const char* what);
qsizetype indexOfNoCase(const QByteArray& data, const char* what);

// Lines of the file up to an offset, counted as the offset moves forward (counted
// best while the bytes before the offset are still held).
class LineCounter {
public:
    explicit LineCounter(AdifSource& text) : text_(text) {}
    qsizetype linesTo(qsizetype offset);

private:
    AdifSource& text_;
    qsizetype counted_ = 0;
    qsizetype breaks_ = 0;
};

// The confirmations an import takes: those ticked whose tag the file holds (a LoTW
// confirmation report states LoTW confirmations without the tag). For a ticked one
// the file lacks, tagMissing is called and it is not taken.
ReadOptions takenConfirmations(const AdifFileSummary& summary, ReadOptions ticked,
                               const std::function<void(ConfirmationSource)>& tagMissing);

}  // namespace adif
