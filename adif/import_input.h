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
#include <initializer_list>
#include <map>

namespace adif {

// How a file is read: the size of a piece, the most held at a time, and for tests a
// call after each piece read (with the offset the piece ends at).
struct FileReading {
    qsizetype piece = 256 << 10;
    qsizetype window = 2 << 20;
    std::function<void(qint64 end)> pieceRead;
};

// The ADIF file at a path, read in pieces as the reading goes (see AdifSource). Only a
// regular file is read (a link is followed to it). The text is the file as long as it
// was when it was opened: what another program appends meanwhile is not read. A file
// that shrinks, or whose bytes already read are written over, ends where the reading
// had got, and changed() tells so.
class AdifFile : public AdifSource {
public:
    // Throws ImportError naming the file when it cannot be read, when it is not a
    // regular file (a folder, a named pipe, a device, a socket: refused before anything
    // is read from it), or when it is written in an encoding the reading does not take
    // (UTF-16 or UTF-32).
    explicit AdifFile(const QString& path, const FileReading& reading = {});
    const QString& path() const { return path_; }

protected:
    qint64 readAt(qint64 offset, char* to, qint64 count) override;

private:
    // A stretch of the file read before, known by a fingerprint of its bytes.
    struct ReadStretch {
        qint64 length = 0;
        quint64 hash = 0;
    };
    // Reads from the file itself; fewer bytes where it ends, -1 when it cannot be read.
    qint64 readFile(qint64 offset, char* to, qint64 count) const;
    // False when the file is shorter than when it was opened, or when a write since it
    // was last looked at changed bytes already read (those in to among them).
    bool stillAsRead(qint64 offset, const char* to, qint64 count);

    QString path_;
    QFile file_;
    qint64 openedSize_ = 0;    // when opened
    qint64 lastWritten_ = 0;   // the file's modification time when last looked at, in nanoseconds
    std::map<qint64, ReadStretch> read_;  // by offset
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
// Which of the texts (each beginning with "<", such as "<CNTY:") the text holds, found
// without regard to case in one pass that ends once all are found: bit i for what[i].
unsigned foundNoCase(AdifSource& text, std::initializer_list<const char*> what);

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
