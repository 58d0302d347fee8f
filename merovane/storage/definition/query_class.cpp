// The layout packets of a definition (its columns and keys, its header texts), lookups by
// column, and the copy through the definition stream.
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/bytes.h"
#include "storage/definition/ddf_content.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/definition/ddf_stream.h"

namespace merovane {
namespace {

// Writes into a caller's buffer and notes when it would run past it.
class BoundedWriter {
 public:
  BoundedWriter(uint8_t* out, uint32_t size) : out_(out), size_(size) {}
  void U8(uint8_t value) { Put(&value, 1); }
  void U16(uint16_t value) {
    std::byte bytes[2];
    platform::os::StoreU16(bytes, value);
    Put(bytes, 2);
  }
  void U32(uint32_t value) {
    U16(static_cast<uint16_t>(value));
    U16(static_cast<uint16_t>(value >> 16));
  }
  void Put(const void* data, uint32_t length) {
    if (!ok_ || length > size_ - used_) {
      ok_ = false;
      return;
    }
    std::memcpy(out_ + used_, data, length);
    used_ += length;
  }
  // A text in packet form; false when it does not fit.
  bool Text(const char16_t* text, bool wide, uint32_t* length) {
    const uint32_t units = text == nullptr ? 0 : std::u16string_view(text).size();
    uint8_t scratch[1];
    uint8_t* at = ok_ ? out_ + used_ : scratch;
    const uint32_t room = ok_ ? size_ - used_ : 0;
    if (units == 0) {
      *length = 0;
      return true;
    }
    if (!DDFFmt::PackData(text, units, at, room, length, wide)) {
      ok_ = false;
      return false;
    }
    used_ += *length;
    return true;
  }
  // The 16-bit length of a later part, patched once it is known.
  uint32_t Mark() {
    const uint32_t at = used_;
    U16(0);
    return at;
  }
  void Patch(uint32_t at, uint16_t value) {
    if (!ok_) return;
    platform::os::StoreU16(reinterpret_cast<std::byte*>(out_ + at), value);
  }
  bool ok() const { return ok_; }
  uint32_t used() const { return used_; }

 private:
  uint8_t* out_;
  uint32_t size_;
  uint32_t used_ = 0;
  bool ok_ = true;
};

uint32_t TextBytes(const char16_t* text, bool wide) {
  if (text == nullptr) return 0;
  uint32_t length = 0;
  DDFFmt::GetFieldLen(text, static_cast<uint32_t>(std::u16string_view(text).size()), &length, wide);
  return length;
}

char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

uint32_t DDFFmt::GetQueryLength() const {
  return uint32_t{header_field_info_len_} + header_key_info_count_ + 4;
}

uint32_t DDFFmt::GetQueryClass(uint8_t* pBuf, uint32_t ulBufSize, bool bIsUnicode) const {
  if (pBuf == nullptr || ulBufSize == 0 || ulBufSize < GetQueryLength()) return 0;
  BoundedWriter out(pBuf, ulBufSize);
  const uint32_t columns = out.Mark();
  for (uint32_t number = 1; number <= field_count_; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    if (field == nullptr) continue;
    const uint32_t name_at = out.used();
    out.U8(0);
    uint32_t name_length = 0;
    // A name byte that did not fit has no place to be patched in.
    if (!out.Text(field->ColID, bIsUnicode, &name_length) || !out.ok() || name_length > 255) {
      return 0;
    }
    pBuf[name_at] = static_cast<uint8_t>(name_length);
    const uint32_t mode = field->ModeType;
    if (mode == kModeText || mode == kModeBinary) {
      out.U8(mode == kModeText ? 1 : 5);
      out.U16(static_cast<uint16_t>(field->ActLen));
    } else if (IsNumericMode(mode) || mode == kModeDate) {
      out.U8(mode == kModeDate ? 3 : 2);
      out.U8(static_cast<uint8_t>(field->TxtLen));
      out.U8(static_cast<uint8_t>(field->BackDec));
    } else if (mode == kModePeriod) {
      out.U8(4);
    }
  }
  // Both section lengths tell what was written: in the wide form that is the header's
  // field-info length and key-info count, and a field without a name cannot make them differ.
  out.Patch(columns, static_cast<uint16_t>(out.used() - columns - 2));
  const uint32_t keys = out.Mark();
  for (uint32_t number = 1; number <= key_count_; ++number) {
    const DDFKEYSET* key_set = GetDDFKeySet(number);
    if (key_set == nullptr) continue;
    const uint32_t entries = key_set->ulFieldNum;
    if (entries > 255) return 0;
    out.U8(static_cast<uint8_t>(entries));
    for (uint32_t i = 0; i < entries; ++i) {
      out.U8(static_cast<uint8_t>(key_set->pKeyInfo[i].ulFieldNo));
    }
  }
  out.Patch(keys, static_cast<uint16_t>(out.used() - keys - 2));
  return out.ok() ? out.used() : 0;
}

uint32_t DDFFmt::GetHeaderInfoLength(bool bIsUnicode) const {
  return 12 + TextBytes(TabID, bIsUnicode) + TextBytes(build_, bIsUnicode) +
         TextBytes(description_, bIsUnicode) + TextBytes(remark_, bIsUnicode);
}

uint32_t DDFFmt::GetHeaderInfo(uint8_t* pBuf, uint32_t ulBufSize, bool bIsUnicode) const {
  if (pBuf == nullptr || ulBufSize < GetHeaderInfoLength(bIsUnicode)) return 0;
  BoundedWriter out(pBuf, ulBufSize);
  const auto text = [&](const char16_t* value) {
    const uint32_t at = out.Mark();
    uint32_t length = 0;
    out.Text(value, bIsUnicode, &length);
    out.Patch(at, static_cast<uint16_t>(length));
  };
  text(TabID);
  out.U32(version_);
  text(build_);
  text(description_);
  text(remark_);
  return out.ok() ? out.used() : 0;
}

uint32_t DDFFmt::GetFieldNo(const char16_t* pColID, bool bCaseSensitive) const {
  if (pColID == nullptr) return 0;
  const std::u16string_view wanted(pColID);
  for (uint32_t number = 1; number <= field_count_; ++number) {
    const DDFFIELD* field = GetDDFField(number);
    if (field == nullptr || field->ColID == nullptr) continue;
    const std::u16string_view name(field->ColID);
    if (name.size() != wanted.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < name.size(); ++i) {
      same = bCaseSensitive ? name[i] == wanted[i] : Fold(name[i]) == Fold(wanted[i]);
    }
    if (same) return number;
  }
  return 0;
}

bool DDFFmt::IsKeySetColumn(uint32_t ulKeyNo, uint32_t ulFieldNo) const {
  const DDFKEYSET* key_set = GetDDFKeySet(ulKeyNo);
  if (key_set == nullptr || key_set->ulKeyNo != ulKeyNo || key_set->pKeyInfo == nullptr) {
    return false;
  }
  for (uint32_t i = 0; i < key_set->ulFieldNum; ++i) {
    if (key_set->pKeyInfo[i].ulFieldNo == ulFieldNo) return true;
  }
  return false;
}

bool DDFFmt::IsKeySet(uint32_t ulNum, const uint8_t* pFieldNos) const {
  if (pFieldNos == nullptr || ulNum == 0) return false;
  for (uint32_t number = 1; number <= key_count_; ++number) {
    const DDFKEYSET* key_set = GetDDFKeySet(number);
    if (key_set == nullptr || key_set->ulFieldNum != ulNum || key_set->pKeyInfo == nullptr) {
      continue;
    }
    bool same = true;
    for (uint32_t i = 0; same && i < ulNum; ++i) {
      same = key_set->pKeyInfo[i].ulFieldNo == pFieldNos[i];
    }
    if (same) return true;
  }
  return false;
}

bool DDFFmt::MakeDDFContent(DDFFmt* pTarget, const uint8_t* pBuf, uint32_t ulLen) {
  if (pTarget == nullptr || pBuf == nullptr || ulLen == 0) return false;
  return ReadDDFContent(std::span(reinterpret_cast<const std::byte*>(pBuf), ulLen), pTarget,
                        ContentOthers::kPassOver) == ContentEnd::kEndSign;
}

DDFFmt* DDFFmt::GetBackup() const {
  const uint32_t length = CalculateDDFStrBufLen(false);
  std::vector<uint8_t> stream(length + 9);
  const uint32_t written = PackDDFFileFormat(stream.data());
  if (written != length) return nullptr;
  WriteEndSign(stream.data() + written);
  auto* copy = new DDFFmt(pool_);
  if (!MakeDDFContent(copy, stream.data(), written + 8)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

}  // namespace merovane
