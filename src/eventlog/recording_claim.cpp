/*
 * Locks a table's audio folder for one recording and then clears away unfinished files. The lock
 * comes first, and both failing outcomes return before anything is removed, with a null claim and
 * the reason in the result. On success the lock moves into the claim, so it is held for as long as
 * the caller keeps that object.
 */
#include "eventlog/recording_claim.h"

#include "common/leftover_files.h"

namespace sky {

RecordingClaim::Result RecordingClaim::Take(const TableIdentity& table) {
  Result result;
  std::unique_ptr<FolderLock> lock;
  std::string reason;
  switch (FolderLock::TryTake(table.AudioFolder, lock, &reason)) {
    case FolderLock::Outcome::kTaken:
      break;
    case FolderLock::Outcome::kHeldElsewhere:
      result.heldElsewhere = true;
      result.error = table.TablePath().string() +
                     ": another recorder is recording into this table or into its audio folder " +
                     table.AudioFolder.string();
      return result;
    case FolderLock::Outcome::kFailed:
      result.error = table.TablePath().string() + ": the audio folder cannot be locked: " + reason;
      return result;
  }
  const std::string fileName = table.TableFileName;
  // The count adds up two places: saves of this table file in its own folder, and event parts in
  // the audio folder.
  result.leftoversRemoved = RemoveUnlockedLeftovers(table.TableDir,
                                                    [&fileName](const std::string& name) {
                                                      return IsSaveTemporaryOf(name, fileName);
                                                    }) +
                            RemoveUnlockedLeftovers(table.AudioFolder, IsEventPartName);
  result.claim.reset(new RecordingClaim(std::move(lock)));
  return result;
}

}  // namespace sky
