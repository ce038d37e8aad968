#pragma once
// Replacing a folder whole by a new one made beside it, so that whenever the program is
// stopped (killed, power gone) one whole folder remains: the new folder is made as
// "<folder>.part"; the folder in place becomes "<folder>.old", the ".part" takes its
// name, the sub-folders of the old one move into the new one, and the ".old" is
// removed. FinishFolderSwap brings a replacement that was cut short to its end.
#include <QString>

#include <functional>

namespace core {

QString partFolderOf(const QString& folder);  // folder + ".part"
QString oldFolderOf(const QString& folder);   // folder + ".old"

// Puts the complete folder.part in the place of folder; folder's sub-folders move
// into it. False with the reason when a step fails; what is on disk then is left for
// FinishFolderSwap.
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

}  // namespace core
