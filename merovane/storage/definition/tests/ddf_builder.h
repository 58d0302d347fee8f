// Builds small definitions for the tests: fields by type, keys by field numbers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "storage/definition/ddf_fmt.h"
#include "storage/definition/mode_type.h"

namespace merovane::testing {

struct FieldSpec {
  const char16_t* name;
  uint32_t mode;
  uint32_t act_len, stor_len, txt_len, back_dec;
};

// The lengths a definition carries for each column type, as the catalogue writes them.
inline FieldSpec Text(const char16_t* name, uint32_t length) {
  return {name, kModeText, length, length, length, 0};
}
inline FieldSpec Numeric(const char16_t* name, uint32_t front, uint32_t back) {
  return {name, kModeNumeric, front + 1 + (back > 0 ? back + 1 : 0), front + back, front, back};
}
inline FieldSpec Date(const char16_t* name, uint32_t back) {
  return {name, kModeDate, 8 + back, 8 + back, 8, back};
}
inline FieldSpec PeriodField(const char16_t* name) { return {name, kModePeriod, 6, 6, 6, 0}; }
inline FieldSpec Binary(const char16_t* name, uint32_t length) {
  return {name, kModeBinary, length, (length + 1) / 2, length, 0};
}

// Fills `ddf` with the fields in order, then one key set per list of field numbers, with every
// key part's start and length taken from its field.
inline void FillDDF(DDFFmt& ddf, const std::vector<FieldSpec>& fields,
                    const std::vector<std::vector<uint32_t>>& keys,
                    const char16_t* class_id = u"TEST") {
  ddf.SetRecID(class_id);
  ddf.SetTabID(class_id);
  for (const FieldSpec& f : fields) {
    const uint32_t no = ddf.CreateField();
    ddf.SetFieldColID(no, f.name);
    ddf.SetFieldAttribute(no, f.mode, f.act_len, f.stor_len, f.txt_len, f.back_dec);
  }
  for (const auto& key : keys) {
    const uint32_t no = ddf.CreateKeySet();
    ddf.SetKeyColNum(no, static_cast<uint32_t>(key.size()));
    uint32_t place = 1;
    for (const uint32_t field : key) ddf.SetKeyInfo(no, place++, field, 1, 1);
  }
  ddf.SortKeyInfoArray();
}

// The same, as a definition of its own.
inline std::unique_ptr<DDFFmt> MakeDDF(const std::vector<FieldSpec>& fields,
                                       const std::vector<std::vector<uint32_t>>& keys,
                                       const char16_t* class_id = u"TEST") {
  auto ddf = std::make_unique<DDFFmt>();
  FillDDF(*ddf, fields, keys, class_id);
  return ddf;
}

}  // namespace merovane::testing
