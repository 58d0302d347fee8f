// What the catalogue object's files share: the exclusive section, the trace and the field
// readers over the engine's record buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/engine.h"
#include "storage/catalogue/catalogue_layouts.h"
#include "storage/catalogue/codebase_db.h"

namespace merovane::catalogue {

using platform::xbase::DATA4;
using platform::xbase::FIELD4;

// The operation's exclusive section and its trace lines, for the whole call.
class ExclusiveSection {
 public:
  ExclusiveSection(CodeBaseDB& db, const char* enter, const char* leave);
  ~ExclusiveSection();
  ExclusiveSection(const ExclusiveSection&) = delete;
  ExclusiveSection& operator=(const ExclusiveSection&) = delete;

 private:
  CodeBaseDB& db_;
  const char* leave_;
};

inline const char* FieldBytes(DATA4* data, uint32_t field) {
  return platform::xbase::f4ptr(platform::xbase::d4fieldJ(data, static_cast<int>(field)));
}
inline uint32_t FieldWidth(DATA4* data, uint32_t field) {
  return platform::xbase::f4len(platform::xbase::d4fieldJ(data, static_cast<int>(field)));
}
// A text field of the current row, trailing blanks and tabs cut.
inline std::u16string TextOf(DATA4* data, uint32_t field) {
  return CatalogueText(FieldBytes(data, field), FieldWidth(data, field));
}
// A number field of the current row; false for what is not a number.
inline bool NumberOf(DATA4* data, uint32_t field, int64_t* value) {
  return CatalogueNumber(FieldBytes(data, field), FieldWidth(data, field), value);
}
// Writes a number into the record buffer in the stored form ("+%010d"); false when it does
// not fit.
bool AssignNumber(DATA4* data, uint32_t field, int64_t value);

// True when the current row is a live row whose stored fields begin with the `length` bytes
// of `key` (a registry key is the row's first fields; a class ID key's first 100 bytes are
// Record_ID).
bool RowStartsWith(DATA4* data, const char* key, uint32_t length);

// A seek key (PackISAMDDFKeyRec, PackSysTabKeyRec) that frees itself.
struct SeekKey {
  std::unique_ptr<char[]> bytes;
  uint32_t length = 0;
  const char* data() const { return bytes.get(); }
  explicit operator bool() const { return length != 0; }
};
SeekKey ClassKey(int32_t mode, std::u16string_view class_id, int64_t number = 0);
SeekKey RegistryKey(std::u16string_view db);
SeekKey RegistryKey(std::u16string_view db, std::u16string_view tb);
// d4seekN over the whole key.
int Seek(DATA4* data, const SeekKey& key);

// Whether the definition table `data`, keyed by `mode` (kKeyYelt, ...), holds a row of the
// class: 0 and `any`, or the failed seek's result.
int32_t HasRowsOfClass(DATA4* data, int32_t mode, std::u16string_view class_id, bool* any);
// Deletes every row of the class from the definition table `data`, keyed by `mode`: 0, or the
// result of the seek or the write that failed.
int32_t DeleteRowsOfClass(DATA4* data, int32_t mode, std::u16string_view class_id);

// The class ID, database or table name as a view, or an empty view for null.
inline std::u16string_view ViewOf(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// A class ID as the catalogue keeps it: trailing blanks and tabs cut.
inline std::u16string_view TrimmedClassID(std::u16string_view class_id) {
  while (!class_id.empty() && (class_id.back() == u' ' || class_id.back() == u'\t')) {
    class_id.remove_suffix(1);
  }
  return class_id;
}

// A new[] copy of the text, terminated.
char16_t* NewText(std::u16string_view text);

}  // namespace merovane::catalogue
