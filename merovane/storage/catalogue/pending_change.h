// Catalogue changes that touch more than one file, and their records of intent.
//
// A restructure (a class's definition and every table of it), the writing of a definition
// (recorded as a restructure without tables) or an import (all definitions) cannot change its
// files in one step. Each runs in a folder of its own under
// `<engine>/_DDFTEMP`:
//
//   lock      empty; locked by the running change for as long as it runs
//   owner     what the change is about: its kind, the class ID and the temporary class ID
//   copy-N.*  a restructure's converted copy of its Nth table (.dbf and .cdx)
//   source    an import's copy of the definition file
//   intent    written, synced, once everything the change needs is on disk: the tables to
//             replace and the catalogue rows to write (or the import to run)
//
// A change whose `lock` nobody holds has stopped (its process died). With a whole intent it is
// finished (rolled forward); without one nothing outside its folder had been changed (but for
// the header row of a definition being written, which alone gives no definition and is taken
// away once nobody holds it), and the folder is removed. CodeBaseDB does this
// (RecoverPendingChanges).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/file.h"

namespace merovane {

enum class PendingKind : uint8_t { kRestructure = 1, kImport = 2 };

// The owner file.
struct PendingOwner {
  PendingKind kind = PendingKind::kRestructure;
  std::u16string class_id;       // a restructure's class; empty for an import
  std::u16string temp_class_id;  // a restructure's temporary definition
};

// One catalogue row to append: the definition table (kPartHeader ... kPartKey) and its bytes.
struct PendingRow {
  int32_t part = 0;
  std::string bytes;
};

// The intent file.
struct PendingIntent {
  // A restructure: table N (from 1) is tables[N - 1], its copy copy-N.*; the rows are the
  // class's new header, column and key rows.
  std::vector<std::pair<std::u16string, std::u16string>> tables;  // database, table
  std::vector<PendingRow> rows;
  // An import: whether it only adds what the catalogue lacks.
  bool update_only = false;
};

// The native path of `<engine>/_DDFTEMP`.
std::string PendingRoot(const std::u16string& engine);

std::vector<std::byte> EncodeOwner(const PendingOwner& owner);
bool DecodeOwner(const std::vector<std::byte>& bytes, PendingOwner* owner);
// The intent ends in a check sum: a torn or foreign file does not decode, nor one whose tables
// are not a database and a table name each (IsDatabaseName, IsTableName).
std::vector<std::byte> EncodeIntent(const PendingIntent& intent);
bool DecodeIntent(const std::vector<std::byte>& bytes, PendingIntent* intent);

// The folder of one change. A running change makes one with Create, which holds its lock; a
// recovery claims a stopped one with Claim.
class PendingFolder {
 public:
  PendingFolder() = default;
  PendingFolder(PendingFolder&&) = default;
  PendingFolder& operator=(PendingFolder&&) = default;

  // A new folder of a unique name under the root, holding its lock.
  static platform::os::Error Create(const std::string& root, PendingFolder* folder);
  // Writes the owner file in one step; a folder without one holds nothing yet.
  platform::os::Error WriteOwner(const PendingOwner& owner);
  // Takes the lock of an existing folder (`name` under the root); false while the change that
  // made it runs, or when it has no lock file yet.
  static bool Claim(const std::string& root, const std::string& name, PendingFolder* folder);

  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }
  std::string File(std::string_view name) const;
  std::string CopyPath(size_t number, std::string_view extension) const;

  std::optional<PendingOwner> ReadOwner() const;
  // nullopt when there is no intent, or it is not whole.
  std::optional<PendingIntent> ReadIntent() const;
  // Syncs the folder (the copies' names) and writes the intent in one step.
  platform::os::Error WriteIntent(const PendingIntent& intent);
  platform::os::Error RemoveIntent();
  // Removes every file but the owner file and the lock.
  platform::os::Error RemoveWork();
  // Removes the whole folder and releases the lock.
  platform::os::Error Remove();

 private:
  std::string path_;
  std::string name_;
  platform::os::File lock_;
};

// The names of the folders under the root (none when it is missing).
std::vector<std::string> PendingFolders(const std::string& root);

}  // namespace merovane
