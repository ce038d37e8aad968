#pragma once
// Replacing a folder whole by a new one made beside it, so that whenever the program is
// stopped (killed, or the power gone) one whole folder remains, and the next start
// (FinishFolderSwap) finishes or undoes what was cut short.
//
// The new folder is made as "<folder>.part". Before anything is renamed, every file
// and folder in it and the folder that holds it are flushed to the disk (fsync), and
// every rename is flushed (the folders on both sides) before the next one, so that
// after a power cut the disk holds the state of one of the steps below, never a later
// step without an earlier one, nor a renamed folder whose files are not all there.
// The steps: the ".part" is renamed ".old" (so far the folder in place is untouched);
// where the file system can swap two folders in one step (renameat2 with
// RENAME_EXCHANGE), the ".old" and the folder swap their places; elsewhere the ".old"
// goes back to ".part", the folder in place becomes ".old" and the ".part" takes its
// name. Then the sub-folders of the ".old" move into the new folder, one rename each
// (one whose name the new folder already holds, as a file or a folder, takes the name
// "<name> (folder)": both are kept, the new folder's entry under its own name), and
// the ".old" is removed. A disk that does not keep what fsync said it wrote (write
// caches that lie) is outside what this can promise.
#include <QString>

#include <functional>

namespace core {

QString partFolderOf(const QString& folder);  // folder + ".part"
QString oldFolderOf(const QString& folder);   // folder + ".old"

// Puts the complete folder.part in the place of folder; folder's sub-folders move
// into it (renamed where their names are taken, see above). False with the reason when
// a step fails; what is on disk then is left for FinishFolderSwap.
bool ReplaceWithPart(const QString& folder, QString* error = nullptr);

// Ends a replacement cut short: with folder gone and folder.old there, folder.part
// (complete, since the old folder is moved aside only then) takes folder's place, or
// the old folder goes back when there is no .part; a folder.old beside folder gives
// its sub-folders to folder and is removed; a folder.part beside folder (copies never
// finished) is removed. Does nothing when neither is there. False with the reason
// when a step fails.
bool FinishFolderSwap(const QString& folder, QString* error = nullptr);

// FinishFolderSwap for every folder inside parent that has a ".part" or ".old" beside
// it; run at start-up. Failures are left for the next replacement to report.
void FinishFolderSwaps(const QString& parent);

// Called with a short name before each change that these functions make on disk; a
// test throws from it to stop the work there, as a kill would.
std::function<void(const QString& step)>& folderSwapStepHook();

// Called with the path of each file or folder just flushed to the disk (tests).
std::function<void(const QString& path)>& folderSwapFlushHook();

// Swaps two folders in one step: 0, or -1 with errno set (EINVAL, ENOSYS or ENOTSUP
// where the file system or the system cannot). Tests put one that cannot in its place.
std::function<int(const QString& a, const QString& b)>& folderExchange();

}  // namespace core
