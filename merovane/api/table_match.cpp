/*
 * Checks an open table against a definition by counts, then field by field, then by total record
 * length, stopping at the first difference. Separately, it compares the class the catalogue holds
 * for a table with a given one. The two functions share no state.
 */
#include "api/table_match.h"

#include "api/record_codec.h"
#include "platform/xbase/engine.h"
#include "storage/definition/mode_type.h"

namespace merovane::api {

bool MatchesDefinition(CodeBaseTB& tb, const DDFFmt& ddf) {
  if (tb.GetColumnCount() != ddf.GetTotalFieldNum()) return false;
  // Extra tags are accepted, while the field count above must match exactly.
  if (tb.GetIndexCount() < ddf.GetTotalKeyNum()) return false;
  uint32_t length = 0;
  for (uint32_t i = 1; i <= ddf.GetTotalFieldNum(); ++i) {
    const DDFFIELD* f = ddf.GetDDFField(i);
    platform::xbase::FIELD4* field = tb.GetField(i);
    if (!f || !field) return false;
    uint32_t width = 0;
    int kind = 'Z';
    switch (f->ModeType) {
      // A text with an ActLen of 12 must be a field 24 wide of kind 'Z'.
      case kModeText: width = 2 * f->ActLen; break;
      case kModePeriod:
      case kModeBinary: width = 2 * f->StorLen; break;
      case kModeDate:
        width = f->TxtLen + f->BackDec;
        kind = 'C';
        break;
      default:
        if (!IsNumericMode(f->ModeType)) return false;
        width = f->ActLen;
        kind = 'N';
    }
    // The row form is what the cursor reads and writes: a field that does not take it whole
    // (a period of fewer than six digits) would shift every field after it.
    if (platform::xbase::f4len(field) != width || platform::xbase::f4type(field) != kind ||
        width != record::StoredWidth(*f)) {
      return false;
    }
    length += width;
  }
  return length == tb.GetRecLen();
}

bool RegisteredWithAnother(CodeBaseDB* db, const std::u16string& dbName,
                           const std::u16string& tbName, std::u16string_view classId) {
  char16_t* id = db->GetClassIDOfTable(dbName.c_str(), tbName.c_str());
  if (!id) return false;
  const std::u16string registered(id);
  // The array belongs to this function once returned, so it is copied and then freed before the
  // comparison.
  delete[] id;
  while (!classId.empty() && (classId.back() == u' ' || classId.back() == u'\t')) {
    classId.remove_suffix(1);
  }
  return registered != classId;
}

}  // namespace merovane::api
