// Layout changes of the catalogue: the guard between the threads of one catalogue, finishing a
// restructure from its intent, and recovering the changes of processes that stopped.
#include <algorithm>
#include <cerrno>

#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/os/utf.h"
#include "storage/catalogue/catalogue_internal.h"
#include "storage/catalogue/codebase_db.h"
#include "storage/ddf_file/fmt.h"

namespace merovane {

using catalogue::ExclusiveSection;
using catalogue::TrimmedClassID;
namespace os = platform::os;

namespace {

// `<engine>/<db>/<table><extension>` as a native path, matching the live file's letter case.
std::string LivePath(const std::u16string& engine, const std::u16string& db,
                     const std::u16string& table, std::string_view extension) {
  std::u16string path = engine;
  if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
  path.append(db).append(u"/").append(table).append(os::Utf8ToUtf16(extension));
  return os::NativePath(path);
}

// Waits while a running import holds its folder: its definitions are then whole.
void WaitForImport(const std::string& root, const std::string& name) {
  PendingOwner owner;
  std::vector<std::byte> bytes;
  const std::string folder = os::JoinPath(root, name);
  if (os::ReadWholeFile(os::JoinPath(folder, "owner"), &bytes) != os::kOk ||
      !DecodeOwner(bytes, &owner) || owner.kind != PendingKind::kImport) {
    return;
  }
  os::File lock;
  if (os::File::Open(os::JoinPath(folder, "lock"), os::OpenMode::kReadWrite, &lock) != os::kOk) {
    return;
  }
  if (lock.Lock(0, 1, os::LockKind::kShared) == os::kOk) lock.Unlock(0, 1);
}

}  // namespace

bool CodeBaseDB::BeginLayoutChange(const char16_t* pClassID, const std::string& folder) {
  const std::u16string_view class_id = catalogue::ViewOf(pClassID);
  if (!IsClassIDText(class_id)) return false;
  ExclusiveSection section(*this, "BeginLayoutChange--Enter\n", "BeginLayoutChange--Leave\n");
  if (layout_active_.load()) return false;
  layout_owner_ = std::this_thread::get_id();
  layout_class_ = TrimmedClassID(class_id);
  layout_folder_ = folder;
  layout_rows_.clear();
  layout_active_.store(true);
  return true;
}

void CodeBaseDB::EndLayoutChange() {
  ExclusiveSection section(*this, "EndLayoutChange--Enter\n", "EndLayoutChange--Leave\n");
  if (!layout_active_.load() || layout_owner_ != std::this_thread::get_id()) return;
  layout_active_.store(false);
  layout_class_.clear();
  layout_folder_.clear();
  layout_rows_.clear();
}

// Called inside the section.
bool CodeBaseDB::ChangedByOtherThread(std::u16string_view class_id) const {
  return layout_active_.load() && layout_owner_ != std::this_thread::get_id() &&
         TrimmedClassID(class_id) == layout_class_;
}

// Called inside the section.
bool CodeBaseDB::PendingIntentFor(std::u16string_view class_id) const {
  if (engine_path_.empty()) return false;
  const std::string root = PendingRoot(engine_path_);
  if (!os::IsDirectory(root)) return false;
  for (const std::string& name : PendingFolders(root)) {
    if (layout_active_.load() && name == layout_folder_) continue;
    const std::string folder = os::JoinPath(root, name);
    if (!os::Exists(os::JoinPath(folder, "intent"))) continue;
    PendingOwner owner;
    std::vector<std::byte> bytes;
    if (os::ReadWholeFile(os::JoinPath(folder, "owner"), &bytes) != os::kOk ||
        !DecodeOwner(bytes, &owner)) {
      continue;
    }
    if (owner.kind == PendingKind::kImport ||
        TrimmedClassID(owner.class_id) == TrimmedClassID(class_id)) {
      return true;
    }
  }
  return false;
}

bool CodeBaseDB::HasPendingIntent(const char16_t* pClassID) {
  ExclusiveSection section(*this, "HasPendingIntent--Enter\n", "HasPendingIntent--Leave\n");
  return PendingIntentFor(catalogue::ViewOf(pClassID));
}

bool CodeBaseDB::IsTemporaryClassID(const char16_t* pClassID) const {
  const std::u16string_view class_id = catalogue::ViewOf(pClassID);
  if (engine_path_.empty() || !IsClassIDText(class_id)) return false;
  const std::string root = PendingRoot(engine_path_);
  for (const std::string& name : PendingFolders(root)) {
    PendingOwner owner;
    std::vector<std::byte> bytes;
    if (os::ReadWholeFile(os::JoinPath(os::JoinPath(root, name), "owner"), &bytes) == os::kOk &&
        DecodeOwner(bytes, &owner) && !owner.temp_class_id.empty() &&
        TrimmedClassID(owner.temp_class_id) == TrimmedClassID(class_id)) {
      return true;
    }
  }
  return false;
}

int32_t CodeBaseDB::FinishRestructure(const std::u16string& class_id, PendingFolder& folder,
                                      const PendingIntent& intent, bool bLocked) {
  if (!bLocked) {
    // Without a header row there is nothing to lock, and nobody can read the class.
    const int32_t locked = LockClassID(class_id.c_str(), 0, true);
    if (locked != kDbOk && locked != kDbFail) return locked;
  }
  // The class's rows as the intent has them; its reserved items stay.
  int32_t result = ReplaceDefinitionRows(class_id, intent.rows);
  // Then each copy over its live table: the copy of table N is copy-N.dbf and its index
  // copy-N.cdx, the table moved first. Nothing else in the folder is the intent's (a file that a
  // step killed half-way left, say): it goes with the folder, never beside a live table.
  for (size_t n = 1; result == kDbOk && n <= intent.tables.size(); ++n) {
    const auto& [db, table] = intent.tables[n - 1];
    for (const std::string_view extension : {".dbf", ".cdx"}) {
      const std::string copy = folder.CopyPath(n, extension);
      if (!os::Exists(copy)) continue;  // moved already
      const std::string live = LivePath(engine_path_, db, table, extension);
      const os::Error moved = os::Rename(copy, live);
      if (moved == os::kOk) continue;
      // A table whose database's folder has gone since the copy was made went with it: its
      // copy goes with the change's folder. Moved nowhere, it would keep the change from ever
      // finishing, and so every table of the class from being opened.
      if (moved == ENOENT && !os::Exists(std::string(os::DirectoryOf(live)))) break;
      result = kDbFail;
      break;
    }
  }
  if (result == kDbOk && folder.RemoveIntent() != os::kOk) result = kDbFail;
  if (!bLocked) UnlockClassID();
  return result;
}

void CodeBaseDB::RecoverPendingChanges() {
  if (engine_path_.empty()) return;
  const std::string root = PendingRoot(engine_path_);
  if (!os::IsDirectory(root)) return;
  thread_local bool recovering = false;
  if (recovering) return;
  {
    // A header lock of this catalogue (a definition being written, a layout change) would be
    // released by the recovery's own, or wait for itself.
    ExclusiveSection section(*this, "Recover--Enter\n", "Recover--Leave\n");
    if (!held_rows_.empty() || layout_active_.load()) return;
  }
  recovering = true;
  for (const std::string& name : PendingFolders(root)) {
    const std::string path = os::JoinPath(root, name);
    if (!os::Exists(os::JoinPath(path, "lock"))) {
      // A folder that never got its lock is empty: remove it (a change that is about to
      // create its lock then fails and says so).
      os::RemoveDirectory(path);
      continue;
    }
    PendingFolder folder;
    if (!PendingFolder::Claim(root, name, &folder)) {
      WaitForImport(root, name);
      continue;
    }
    bool done = true;
    if (const std::optional<PendingOwner> owner = folder.ReadOwner()) {
      const std::optional<PendingIntent> intent = folder.ReadIntent();
      if (owner->kind == PendingKind::kRestructure) {
        if (intent) {
          done = FinishRestructure(owner->class_id, folder, *intent, false) == kDbOk;
        } else if (owner->temp_class_id.empty()) {
          // A definition's writing that stopped before its rows were noted: its header may
          // stand alone, which gives no definition and would still hold the class. While the
          // header is held the folder stays, for a later look.
          done = RemoveUnwrittenHeader(owner->class_id) == kDbOk;
        }
        if (done && !owner->temp_class_id.empty()) {
          const int32_t deleted = DeleteDDF(owner->temp_class_id.c_str(), true, true);
          done = deleted == kDbOk;
        }
      } else if (intent) {
        const std::u16string source = os::Utf8ToUtf16(folder.File("source"));
        FMT import(engine_path_.c_str(), source.c_str(), intent->update_only, nullptr);
        done = import.LoadComplete();
      }
    }
    if (done) folder.Remove();
  }
  os::RemoveDirectory(root);  // once nothing is left in it
  recovering = false;
}

}  // namespace merovane
