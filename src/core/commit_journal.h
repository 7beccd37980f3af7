// The journal of a change of several files in one folder. It is written and
// flushed after every new file is complete and before the first rename, and
// removed after the last one, so that a run killed between the renames can
// be completed by the next: the folder then holds the old set of files or
// the new one, never a mixture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tessaret {

namespace fs = std::filesystem;

class HeldFile;

// The journal's name, in the folder whose files it changes.
inline constexpr const char* kCommitJournalName = "tessaret-commit.journal";

// One file of the change: its new content lies complete in `temporary`, to
// be renamed over `target`. With a `backup` name, the old file gets that
// name too (a hard link, or a copy) just before it is replaced, unless a
// file of that name exists. All three are names inside the journal's folder.
struct PendingReplace {
  std::string temporary;
  std::string target;
  std::string backup;  // empty: no backup

  bool operator==(const PendingReplace&) const = default;
};

// The journal's text, and its reading. The reader accepts only what the
// writer makes: plain names (no folders, no links up), each temporary the
// name of a new file beside its target; anything else is a FileError("read")
// naming what is wrong, before any file is touched.
std::string JournalText(const std::vector<PendingReplace>& entries);
std::vector<PendingReplace> ParseJournal(std::span<const uint8_t> bytes, const std::string& path);

// The steps of a change, on names relative to an open folder, so that no
// name is followed as a link.
class FolderChange {
 public:
  explicit FolderChange(const fs::path& folder);  // FileError("open")
  ~FolderChange();
  FolderChange(const FolderChange&) = delete;
  FolderChange& operator=(const FolderChange&) = delete;

  const fs::path& folder() const { return folder_; }
  // Writes the journal complete and flushed, in place of any old one.
  void writeJournal(const std::vector<PendingReplace>& entries);
  // Gives the old file its backup name, by a hard link where the file system
  // has them and by a copy otherwise. Nothing is done when there is no old
  // file or the backup name is taken. FileError("back up") with the reason.
  // Returns true when a backup was made.
  bool makeBackup(const PendingReplace& entry);
  // Removes the backups that makeBackup made, for a change given up before
  // its first rename.
  void removeBackupsMade();
  // Gives the old file of an entry its keeping name (KeepingName, a hard
  // link) until the change is over, so that it can be put back; nothing
  // where the file system has no links or there is no old file.
  // FileError("keep") with the reason.
  void keepOld(const PendingReplace& entry);
  // Removes the keeping name of an entry, if there is one.
  void dropOld(const PendingReplace& entry);
  // What the keeping name of an entry says: there is none, or it is still
  // the target's file, or the target has been replaced.
  enum class Kept { None, StillTheTarget, Replaced };
  Kept kept(const PendingReplace& entry) const;
  // Whether the target of an entry is the same file, or holds the same
  // bytes, as its backup.
  bool sameAsBackup(const PendingReplace& entry) const;
  // Puts the old file back over the target of an entry that was replaced:
  // from its keeping name, else from its backup (a link or a copy; the
  // backup stays). False when there is neither. FileError("restore").
  bool putBackOld(const PendingReplace& entry);
  // Renames the temporary over the target, keeping the old file open until
  // the result is dropped (its blocks are freed at its last close).
  // FileError("replace") with the reason.
  HeldFile replace(const PendingReplace& entry);
  // Whether the temporary of an entry is still there (its rename has not
  // run); FileError("use") when the name holds something that is not an
  // ordinary file.
  bool pending(const PendingReplace& entry) const;
  // Removes the new file of an entry whose change is given up.
  void removeTemporary(const PendingReplace& entry);
  // Makes the renames and links durable; FileError("sync") when the disk
  // does not confirm it.
  void sync();
  void removeJournal();

 private:
  fs::path folder_;
  int fd_ = -1;
  std::vector<std::string> backupsMade_;
};

// What the next start found of a change that a killed run left unfinished.
struct CommitRecovery {
  bool found = false;    // a journal was there
  int completed = 0;     // files put in place now
  int alreadyDone = 0;   // files whose rename had run before the kill
  int backupsMade = 0;
  std::vector<std::string> targets;  // the files of the change, in order
  // A change whose new files were gone in part went back instead:
  bool wentBack = false;
  int restored = 0;                   // replaced targets given their old files again
  int notReplaced = 0;                // targets that were still the old files
  std::vector<std::string> lost;      // of those, the ones whose new file was gone
  std::vector<std::string> stillNew;  // replaced targets with neither old file nor backup to go back to
};

// Completes the change of a journal in `folder`, if there is one: backups
// first, then every rename that had not run; then the journal is removed.
// When a new file is gone and its target is still the old file, the change
// cannot be completed: it is undone instead, the replaced targets getting
// their old files back (kept under their keeping names, or else their
// backups), so that the folder holds the old set throughout (save the
// targets with neither, which are named).
// FileError when the journal cannot be read or a step fails; the journal then
// stays for another try.
CommitRecovery RecoverCommitJournal(const fs::path& folder);

}  // namespace tessaret
