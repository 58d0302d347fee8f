#include "storage/ddf_file/ddf_image.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os/bytes.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "storage/definition/ddf_stream.h"

namespace merovane {
namespace {

using platform::os::ByteWriter;

void IndexEntry(ByteWriter* index, const char16_t* class_id, uint32_t offset) {
  bool lost = false;
  std::string narrow =
      class_id == nullptr ? std::string() : platform::os::cp950::ToNarrow(class_id, &lost);
  if (lost) narrow.clear();
  index->U32(static_cast<uint32_t>(narrow.size()));
  index->Text(narrow);
  index->U32(1);
  index->U32(offset);
}

void EndSignAndTrailer(ByteWriter* out, const std::vector<std::byte>& index,
                       uint32_t index_offset) {
  out->U32(kTagEndSign);
  out->U32(0);
  out->Bytes(index.data(), index.size());
  out->U32(index_offset);
  out->Bytes(std::string(kDDFTrailerSize - 4, ' ').data(), kDDFTrailerSize - 4);
}

}  // namespace

std::vector<std::byte> BuildDDFImage(std::span<const DDFFmt* const> definitions) {
  ByteWriter out;
  ByteWriter index;
  std::vector<uint8_t> stream;
  for (const DDFFmt* ddf : definitions) {
    const uint32_t length = ddf->CalculateDDFStrBufLen(false);
    stream.assign(length + 1, 0);
    const uint32_t written = ddf->PackDDFFileFormat(stream.data());
    IndexEntry(&index, ddf->GetRecID(), static_cast<uint32_t>(out.size()));
    out.Bytes(stream.data(), written);
  }
  const auto index_offset = static_cast<uint32_t>(out.size() + 8);
  EndSignAndTrailer(&out, index.bytes(), index_offset);
  return out.Take();
}

std::optional<std::vector<std::byte>> AppendToDDFImage(std::span<const std::byte> image,
                                                       const char16_t* class_id,
                                                       std::span<const std::byte> stream) {
  if (image.size() < kDDFTrailerSize + 8) return std::nullopt;
  const size_t trailer = image.size() - kDDFTrailerSize;
  const uint32_t index_offset = platform::os::LoadU32(image.data() + trailer);
  if (index_offset < 8 || index_offset > trailer) return std::nullopt;
  const size_t definitions_end = index_offset - 8;
  if (platform::os::LoadU32(image.data() + definitions_end) != kTagEndSign) return std::nullopt;
  const uint64_t new_index_offset = uint64_t{index_offset} + stream.size();
  if (new_index_offset > UINT32_MAX) return std::nullopt;

  ByteWriter index;
  index.Bytes(image.data() + index_offset, trailer - index_offset);
  IndexEntry(&index, class_id, static_cast<uint32_t>(definitions_end));
  ByteWriter out;
  out.Bytes(image.data(), definitions_end);
  out.Bytes(stream.data(), stream.size());
  EndSignAndTrailer(&out, index.bytes(), static_cast<uint32_t>(new_index_offset));
  return out.Take();
}

namespace {

// Runs `write` holding the lock on the folder of native `path` that the writers of a DDF file
// take in turn: they all write through its one temporary name, and without the lock one would
// rename another's half-written file into place. False when the lock cannot be taken.
template <typename Write>
bool UnderWritersLock(const std::string& path, Write write) {
  const std::string folder(platform::os::DirectoryOf(path));
  platform::os::File folder_lock;
  if (platform::os::File::Open(folder.empty() ? "." : folder, platform::os::OpenMode::kRead,
                               &folder_lock) != platform::os::kOk ||
      folder_lock.LockWhole() != platform::os::kOk)
    return false;
  return write();
}

// The body of ReplaceDDFFile, under the writers' lock.
bool WriteThroughTemporary(const std::string& path, std::span<const std::byte> image) {
  const std::string temporary = path.substr(0, path.size() - 4) + "_TmpYLQP.tmp";
  // The new file has no rights that the one it replaces lacked: a file kept private stays so.
  // It is made afresh, since one that a writer stopped half-way left keeps its own rights.
  unsigned permissions = 0644;
  std::error_code failed;
  const std::filesystem::file_status existing = std::filesystem::status(path, failed);
  if (!failed && std::filesystem::exists(existing)) {
    permissions &= static_cast<unsigned>(existing.permissions());
  }
  // Made new, never opened as found: a link put at the name meanwhile would send the write
  // through it to another file.
  platform::os::Remove(temporary);
  platform::os::File file;
  platform::os::Error error =
      platform::os::File::Open(temporary, platform::os::OpenMode::kCreateNew, &file, permissions);
  if (error == platform::os::kOk) error = file.WriteAt(0, image);
  if (error == platform::os::kOk) error = file.Sync();
  if (file.IsOpen() && file.Close() != platform::os::kOk) error = -1;
  if (error == platform::os::kOk) platform::os::KeepOwnerOf(path, temporary);
  if (error == platform::os::kOk) {
    if (platform::os::Rename(temporary, path) == platform::os::kOk) return true;
    // A failure after the rename itself (making it durable) leaves the new file in place.
    if (!platform::os::Exists(temporary)) return true;
  }
  platform::os::Remove(temporary);
  return false;
}

}  // namespace

bool ReplaceDDFFile(const std::string& path, std::span<const std::byte> image) {
  if (path.size() < 4) return false;
  return UnderWritersLock(path, [&] { return WriteThroughTemporary(path, image); });
}

bool ChangeDDFFile(
    const std::string& path,
    const std::function<std::optional<std::vector<std::byte>>(const std::vector<std::byte>*)>&
        change) {
  if (path.size() < 4) return false;
  return UnderWritersLock(path, [&] {
    std::vector<std::byte> image;
    const platform::os::Error read = platform::os::ReadWholeFile(path, &image);
    if (read != platform::os::kOk && read != ENOENT) return false;
    const std::optional<std::vector<std::byte>> changed =
        change(read == platform::os::kOk ? &image : nullptr);
    return changed.has_value() && WriteThroughTemporary(path, *changed);
  });
}

bool IsCutEmptyDDFImage(std::span<const std::byte> image) {
  const std::vector<std::byte> empty = BuildDDFImage({});
  return image.size() < empty.size() && std::equal(image.begin(), image.end(), empty.begin());
}

bool MakeEmptyDDFFile(const std::string& path) {
  const std::vector<std::byte> empty = BuildDDFImage({});
  // Linked into place once written and synced: never a name without its content.
  const platform::os::Error created = platform::os::CreateWholeFile(path, empty);
  if (created != EEXIST || path.size() < 4) return created == platform::os::kOk;
  // A file is there: one cut short is replaced, and looked at again under the writers' lock,
  // so that a file that a writer has just put in its place is never replaced.
  return UnderWritersLock(path, [&] {
    std::vector<std::byte> image;
    if (platform::os::ReadWholeFile(path, &image) != platform::os::kOk) return false;
    return !IsCutEmptyDDFImage(image) || WriteThroughTemporary(path, empty);
  });
}

}  // namespace merovane
