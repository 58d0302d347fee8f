// The folders of multi-file catalogue changes: their names, lock, owner and intent files.
#include "storage/catalogue/pending_change.h"

#include <atomic>
#include <cerrno>
#include <span>

#include "platform/os/bytes.h"
#include "platform/os/clock.h"
#include "platform/os/path.h"
#include "platform/os/process.h"
#include "storage/catalogue/catalogue_layouts.h"

namespace merovane {

namespace os = platform::os;

namespace {

// Each file starts with its own magic, so DecodeOwner refuses an intent file and DecodeIntent an
// owner file before reading further.
constexpr std::string_view kOwnerMagic = "MVOWNER1";
constexpr std::string_view kIntentMagic = "MVINTENT1";
// The decoders test these limits before they loop over or copy what a length announces. kMaxText
// counts UTF-16 units, so 4096 of them take 8192 bytes; kMaxRow counts bytes, and kMaxCount bounds
// the tables and the rows separately.
constexpr uint32_t kMaxText = 4096;
constexpr uint32_t kMaxRow = 65536;
constexpr uint32_t kMaxCount = 1u << 20;

// A count of units, then the units without a terminator: "ab" takes 4 + 2 * 2 = 8 bytes.
void PutText(os::ByteWriter* out, std::u16string_view text) {
  out->U32(static_cast<uint32_t>(text.size()));
  for (const char16_t c : text) out->U16(c);
}

bool GetText(os::ByteReader* in, std::u16string* text) {
  const uint32_t length = in->U32();
  // The product is taken in 64 bits, so a huge length cannot wrap to a small one and pass. A
  // length of 3 needs 6 bytes left.
  if (!in->ok() || length > kMaxText || in->remaining() < 2ull * length) return false;
  text->clear();
  for (uint32_t i = 0; i < length; ++i) text->push_back(static_cast<char16_t>(in->U16()));
  return in->ok();
}

bool GetMagic(os::ByteReader* in, std::string_view magic) {
  const std::span<const std::byte> bytes = in->Bytes(magic.size());
  // ok() comes first, as a file shorter than the magic has no bytes to compare.
  return in->ok() &&
         std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == magic;
}

// FNV-1a over the bytes.
uint32_t CheckSum(std::span<const std::byte> bytes) {
  // The product wraps modulo 2^32, as the hash intends, which is why the sum is unsigned. No bytes
  // at all give the starting value.
  uint32_t sum = 2166136261u;
  for (const std::byte b : bytes) sum = (sum ^ static_cast<uint32_t>(b)) * 16777619u;
  return sum;
}

}  // namespace

std::string PendingRoot(const std::u16string& engine) {
  return os::JoinPath(os::NativePath(engine), "_DDFTEMP");
}

// The order of the fields is the file format: DecodeOwner reads them back in the same order.
std::vector<std::byte> EncodeOwner(const PendingOwner& owner) {
  os::ByteWriter out;
  out.Text(kOwnerMagic);
  out.U8(static_cast<uint8_t>(owner.kind));
  PutText(&out, owner.class_id);
  PutText(&out, owner.temp_class_id);
  return out.Take();
}

bool DecodeOwner(const std::vector<std::byte>& bytes, PendingOwner* owner) {
  os::ByteReader in(bytes);
  if (!GetMagic(&in, kOwnerMagic)) return false;
  // The byte may hold 0 to 255, so it is compared with the two known kinds before it becomes a
  // PendingKind.
  const uint8_t kind = in.U8();
  if (kind != static_cast<uint8_t>(PendingKind::kRestructure) &&
      kind != static_cast<uint8_t>(PendingKind::kImport))
    return false;
  owner->kind = static_cast<PendingKind>(kind);
  // The && keeps the reads in file order, and AtEnd refuses trailing bytes. After a false, *owner
  // may be partly filled; ReadOwner then drops it.
  return GetText(&in, &owner->class_id) && GetText(&in, &owner->temp_class_id) && in.AtEnd();
}

std::vector<std::byte> EncodeIntent(const PendingIntent& intent) {
  os::ByteWriter out;
  out.Text(kIntentMagic);
  out.U32(static_cast<uint32_t>(intent.tables.size()));
  for (const auto& [db, tb] : intent.tables) {
    PutText(&out, db);
    PutText(&out, tb);
  }
  out.U32(static_cast<uint32_t>(intent.rows.size()));
  for (const PendingRow& row : intent.rows) {
    // The part goes through uint32_t and back unchanged. DecodeIntent does not test its range;
    // ReplaceDefinitionRows refuses a part outside kPartHeader to kPartKey.
    out.U32(static_cast<uint32_t>(row.part));
    out.U32(static_cast<uint32_t>(row.bytes.size()));
    out.Bytes(row.bytes.data(), row.bytes.size());
  }
  out.U8(intent.update_only ? 1 : 0);
  // The sum covers everything before it, the magic included, and must stay last. An intent without
  // tables or rows takes 9 + 4 + 4 + 1 + 4 = 22 bytes.
  out.U32(CheckSum(out.bytes()));
  return out.Take();
}

bool DecodeIntent(const std::vector<std::byte>& bytes, PendingIntent* intent) {
  // At least the magic and the sum, 13 bytes; this also keeps the size less 4 below from wrapping.
  if (bytes.size() < kIntentMagic.size() + 4) return false;
  const std::span<const std::byte> body(bytes.data(), bytes.size() - 4);
  // The sum is compared before anything is parsed, so an intent cut short or altered is refused as
  // a whole instead of being replayed in part.
  if (os::LoadU32(bytes.data() + body.size()) != CheckSum(body)) return false;
  os::ByteReader in(body);
  if (!GetMagic(&in, kIntentMagic)) return false;
  *intent = PendingIntent();
  const uint32_t tables = in.U32();
  if (!in.ok() || tables > kMaxCount) return false;
  for (uint32_t i = 0; i < tables; ++i) {
    std::u16string db, tb;
    if (!GetText(&in, &db) || !GetText(&in, &tb)) return false;
    // Each a folder and a file name, as the registry holds them: the recovery moves a copy to
    // <engine>/<db>/<table>, and a path there would take it anywhere.
    if (!IsDatabaseName(db) || !IsTableName(tb)) return false;
    intent->tables.emplace_back(std::move(db), std::move(tb));
  }
  const uint32_t rows = in.U32();
  if (!in.ok() || rows > kMaxCount) return false;
  for (uint32_t i = 0; i < rows; ++i) {
    PendingRow row;
    row.part = static_cast<int32_t>(in.U32());
    const uint32_t length = in.U32();
    if (!in.ok() || length > kMaxRow) return false;
    const std::span<const std::byte> data = in.Bytes(length);
    if (!in.ok()) return false;
    row.bytes.assign(reinterpret_cast<const char*>(data.data()), data.size());
    intent->rows.push_back(std::move(row));
  }
  intent->update_only = in.U8() != 0;
  return in.ok() && in.AtEnd();
}

os::Error PendingFolder::Create(const std::string& root, PendingFolder* folder) {
  // Shared by all threads of the process, so two folders made at once get different names; the
  // process ID in the name separates the processes.
  static std::atomic<uint32_t> serial{0};
  os::Error error = os::kOk;
  // A recovery may remove the root, or an empty folder, between the steps: try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    PendingFolder made;
    made.name_ = std::to_string(os::ProcessId()) + "-" + std::to_string(serial.fetch_add(1)) + "-" +
                 std::to_string(os::HighResolutionCount() % 1000000000);
    made.path_ = os::JoinPath(root, made.name_);
    error = os::MakeDirectories(made.path_);
    if (error == os::kOk) {
      error = os::File::Open(made.File("lock"), os::OpenMode::kCreateNew, &made.lock_);
    }
    // Claim tries the same byte, so a folder has one holder at a time. The lock lives in lock_ and
    // moves to the caller with the folder.
    if (error == os::kOk) error = made.lock_.TryLock(0, 1, os::LockKind::kExclusive);
    // A recovery that took the lock first, found no owner and removed the folder leaves this
    // lock on a file that is gone: that folder is no longer ours.
    if (error == os::kOk && !os::Exists(made.File("lock"))) error = ENOENT;
    if (error == os::kOk) {
      *folder = std::move(made);
      return os::kOk;
    }
    // Clears away what the failed attempt made. Its own result is ignored, so the error returned
    // after the third attempt is the one that stopped that attempt.
    made.Remove();
  }
  return error;
}

os::Error PendingFolder::WriteOwner(const PendingOwner& owner) {
  return os::ReplaceFile(File("owner"), EncodeOwner(owner));
}

// Takes over a folder that nobody holds. A missing lock file or a lock held elsewhere gives false
// at once, without waiting, and leaves *folder as it was.
bool PendingFolder::Claim(const std::string& root, const std::string& name, PendingFolder* folder) {
  PendingFolder claimed;
  claimed.name_ = name;
  claimed.path_ = os::JoinPath(root, name);
  if (os::File::Open(claimed.File("lock"), os::OpenMode::kReadWrite, &claimed.lock_) != os::kOk ||
      claimed.lock_.TryLock(0, 1, os::LockKind::kExclusive) != os::kOk) {
    return false;
  }
  // A folder removed meanwhile by the change that had finished with it is no claim.
  if (!os::Exists(claimed.File("lock"))) return false;
  *folder = std::move(claimed);
  return true;
}

std::string PendingFolder::File(std::string_view name) const { return os::JoinPath(path_, name); }

// Number 3 with ".dbf" gives "copy-3.dbf" in the folder.
std::string PendingFolder::CopyPath(size_t number, std::string_view extension) const {
  return File("copy-" + std::to_string(number) + std::string(extension));
}

// A missing, unreadable or malformed file gives the same empty result, so the caller cannot tell
// these apart.
std::optional<PendingOwner> PendingFolder::ReadOwner() const {
  std::vector<std::byte> bytes;
  PendingOwner owner;
  if (os::ReadWholeFile(File("owner"), &bytes) != os::kOk || !DecodeOwner(bytes, &owner)) {
    return std::nullopt;
  }
  return owner;
}

std::optional<PendingIntent> PendingFolder::ReadIntent() const {
  std::vector<std::byte> bytes;
  PendingIntent intent;
  if (os::ReadWholeFile(File("intent"), &bytes) != os::kOk || !DecodeIntent(bytes, &intent)) {
    return std::nullopt;
  }
  return intent;
}

os::Error PendingFolder::WriteIntent(const PendingIntent& intent) {
  // The folder's entries are synced before the intent appears, so that an intent found after a
  // crash does not name copies whose entries were lost.
  if (os::Error error = os::SyncDirectory(path_)) return error;
  return os::ReplaceFile(File("intent"), EncodeIntent(intent));
}

os::Error PendingFolder::RemoveIntent() {
  const std::string intent = File("intent");
  // No intent counts as success, so the call can be repeated.
  if (!os::Exists(intent)) return os::kOk;
  if (os::Error error = os::Remove(intent)) return error;
  // Synced before the caller goes on: an intent that came back after a crash would be replayed
  // although RemoveWork had already deleted its copies.
  return os::SyncDirectory(path_);
}

// Empties the folder but keeps the owner and the lock, so it stays held and recognisable. A folder
// that is already gone counts as emptied.
os::Error PendingFolder::RemoveWork() {
  std::vector<std::string> names;
  if (os::Error error = os::ListDirectory(path_, &names)) return error == ENOENT ? os::kOk : error;
  // The intent goes first: without it what is left is discarded, never replayed.
  if (os::Error error = RemoveIntent()) return error;
  for (const std::string& name : names) {
    // The names were listed before the intent was removed, so it may still be among them; removing
    // it again would fail.
    if (name == "owner" || name == "lock" || name == "intent") continue;
    if (os::Error error = os::Remove(os::JoinPath(path_, name))) return error;
  }
  return os::kOk;
}

os::Error PendingFolder::Remove() {
  // An empty path means a folder never made or already removed, which makes a second call
  // harmless.
  if (path_.empty()) return os::kOk;
  os::Error error = RemoveWork();
  // The owner names the temporary definition that its recovery deletes: it goes last.
  for (const char* name : {"owner", "owner.new", "lock"}) {
    // After the first error the remaining names are left alone, so the lock file is not deleted
    // while the owner is still there.
    if (error == os::kOk && os::Exists(File(name))) error = os::Remove(File(name));
  }
  if (error == os::kOk) error = os::RemoveDirectory(path_);
  if (error == os::kOk) {
    // The lock is released only once the folder is gone. After a failure the lock and path stay,
    // and Remove can be called again.
    lock_.Close();
    path_.clear();
  }
  return error;
}

std::vector<std::string> PendingFolders(const std::string& root) {
  std::vector<std::string> names;
  // A root that does not exist simply has no pending changes. The names are not checked here;
  // Claim refuses an entry whose lock file it cannot open.
  if (!os::IsDirectory(root) || os::ListDirectory(root, &names) != os::kOk) names.clear();
  return names;
}

}  // namespace merovane
