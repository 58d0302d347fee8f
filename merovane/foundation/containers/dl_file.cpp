// The list file of the dl list: the layout is in dl_list.h.
//
// The reader checks the whole image before it adds anything: every item must lie inside the
// file, with a key that ends in its terminator and holds no other, and a data block of at
// least one byte, and the items must end where the size at offset 0 puts the trailer, so that
// a damaged count or size cannot drop items unseen. The zero areas are not looked at, and a
// file cut short in its trailer still reads.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/containers/dl_list.h"
#include "platform/os/bytes.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/path.h"

namespace merovane {

namespace {

constexpr uint32_t kMagic1 = 5001;
constexpr uint32_t kMagic2 = 1001;
constexpr uint32_t kCountOffset = 40;
constexpr size_t kHeaderSize = 40;
constexpr size_t kTrailerSize = 96;
constexpr size_t kItemFixedSize = 10;  // type, key length and data size

// False for a path that is not code page 950 text: the '?' that would stand for a byte that
// converts to nothing names another file.
bool NativeName(const char* pFileName, std::string* native) {
  bool lost = false;
  const std::u16string wide = platform::os::cp950::ToWide(pFileName, &lost);
  if (lost) return false;
  *native = platform::os::NativePath(wide);
  return true;
}

// One item as the file holds it, pointing into the image.
struct FileItem {
  uint16_t type;
  const char* key;
  const std::byte* data;
  uint32_t size;
};

bool ParseImage(std::span<const std::byte> image, std::vector<FileItem>* items) {
  platform::os::ByteReader reader(image);
  const uint32_t total = reader.U32();
  if (reader.U32() != kMagic1 || reader.U32() != kMagic2) return false;
  reader.Seek(36);
  reader.Seek(reader.U32());
  const uint32_t count = reader.U32();
  // Every item takes at least its fixed fields, a terminator and a byte of data.
  if (!reader.ok() || count > reader.remaining() / (kItemFixedSize + 2)) return false;
  items->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    FileItem item{};
    item.type = reader.U16();
    const uint32_t key_size = reader.U32();
    const auto key = reader.Bytes(key_size);
    item.size = reader.U32();
    item.data = reader.Bytes(item.size).data();
    if (!reader.ok() || key_size == 0 || item.size == 0) return false;
    item.key = reinterpret_cast<const char*>(key.data());
    if (std::memchr(item.key, 0, key_size) != item.key + key_size - 1) return false;
    items->push_back(item);
  }
  return reader.offset() + kTrailerSize == total;
}

// dlReadFile's work: the list must be empty.
bool dlRadFile(LPMEM* lpMem, DLHEADER* header, const char* pFileName) {
  std::string path;
  if (header->pFirst != nullptr || !NativeName(pFileName, &path)) return false;
  std::vector<std::byte> image;
  if (platform::os::ReadWholeFile(path, &image) != platform::os::kOk || image.empty()) {
    return false;
  }
  std::vector<FileItem> items;
  if (!ParseImage(image, &items)) return false;
  for (const FileItem& item : items) {
    if (!dlAddItem(lpMem, header, item.key, item.data, item.size, item.type)) return false;
  }
  return true;
}

}  // namespace

bool dlWriteFile(LPMEM* lpMem, void* hDL, const char* pFileName) {
  std::string path;
  if (lpMem == nullptr || hDL == nullptr || pFileName == nullptr || !NativeName(pFileName, &path)) {
    return false;
  }
  const auto* header = static_cast<const DLHEADER*>(hDL);
  uint64_t total = kHeaderSize + 4 + kTrailerSize;
  uint32_t count = 0;
  for (const DLITEM* item = header->pFirst; item != nullptr; item = item->pNext) {
    if (item->pID == nullptr || item->pData == nullptr) return false;
    total += kItemFixedSize + std::strlen(item->pID) + 1 + item->ulDataSize;
    ++count;
  }
  if (total > UINT32_MAX) return false;

  platform::os::ByteWriter image;
  image.U32(static_cast<uint32_t>(total));
  image.U32(kMagic1);
  image.U32(kMagic2);
  image.Zeros(24);
  image.U32(kCountOffset);
  image.U32(count);
  for (const DLITEM* item = header->pFirst; item != nullptr; item = item->pNext) {
    const uint32_t key_size = static_cast<uint32_t>(std::strlen(item->pID) + 1);
    image.U16(item->usType);
    image.U32(key_size);
    image.Bytes(item->pID, key_size);
    image.U32(item->ulDataSize);
    image.Bytes(item->pData, item->ulDataSize);
  }
  image.Zeros(kTrailerSize);
  return platform::os::ReplaceFile(path, image.bytes()) == platform::os::kOk;
}

bool dlReadFile(LPMEM* lpMem, void* hDL, const char* pFileName) {
  if (lpMem == nullptr || hDL == nullptr || pFileName == nullptr) return false;
  return dlRadFile(lpMem, static_cast<DLHEADER*>(hDL), pFileName);
}

bool dlDestroyFile(const char* pFileName) {
  std::string path;
  if (pFileName == nullptr || !NativeName(pFileName, &path)) return false;
  return platform::os::Remove(path) == platform::os::kOk;
}

}  // namespace merovane
