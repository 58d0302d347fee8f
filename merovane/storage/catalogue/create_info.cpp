// The engine field and tag descriptions of a definition, in the general heap.
#include <cstdio>
#include <cstring>
#include <string>

#include "storage/catalogue/codebase_db.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/engine_layout.h"

namespace merovane {

using platform::xbase::FIELD4INFO;
using platform::xbase::TAG4INFO;

namespace {

char* NewNarrow(const std::string& text) {
  auto* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

FIELD4INFO* CodeBaseDB::CreateField4Info(DDFFmt* pDDF) {
  if (pDDF == nullptr) return nullptr;
  const uint32_t count = pDDF->GetTotalFieldNum();
  auto* fields = new FIELD4INFO[count + 1]();
  for (uint32_t i = 0; i < count; ++i) {
    const DDFFIELD* field = pDDF->GetDDFField(i + 1);
    const std::string name = engine_layout::FieldName(*field);
    // A type without an engine field would leave an empty entry, which ends the array there
    // and drops the fields after it.
    if (field->ulColIDLen > engine_layout::kMaxFieldName ||
        name.size() > engine_layout::kMaxFieldName ||
        !engine_layout::FieldKind(*field, &fields[i])) {
      DestroyField4Info(fields, count);
      return nullptr;
    }
    fields[i].name = NewNarrow(name);
  }
  return fields;
}

TAG4INFO* CodeBaseDB::CreateTag4Info(DDFFmt* pDDF, FIELD4INFO* pFields) {
  if (pDDF == nullptr || pFields == nullptr) return nullptr;
  const uint32_t count = pDDF->GetTotalKeyNum();
  auto* tags = new TAG4INFO[count + 1]();
  for (uint32_t k = 0; k < count; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "TAG%7u", k + 1);
    tags[k].name = NewNarrow(name);
    tags[k].unique = platform::xbase::e4unique;
    if (!GetTagExpression(pDDF->GetDDFKeySet(k + 1), &tags[k], pFields) ||
        tags[k].expression == nullptr) {
      DestroyTag4Info(tags, count);
      return nullptr;
    }
  }
  return tags;
}

bool CodeBaseDB::GetTagExpression(const DDFKEYSET* pKeySet, TAG4INFO* pTag,
                                  const FIELD4INFO* pFields) {
  if (pKeySet == nullptr) return true;
  if (pTag == nullptr || pFields == nullptr || pKeySet->ulFieldNum == 0) return false;
  // The parts are named as the field descriptions name them; a part on a field the
  // definition lacks has no description.
  for (uint32_t i = 0; i < pKeySet->ulFieldNum; ++i) {
    const DDFKEYSETINFO& part = pKeySet->pKeyInfo[i];
    if (part.pField == nullptr || pFields[part.ulFieldNo - 1].name == nullptr) return false;
  }
  const auto name_of = [pFields](const DDFKEYSETINFO& part) {
    return std::string(pFields[part.ulFieldNo - 1].name);
  };
  std::string expression;
  if (!engine_layout::KeyExpression(*pKeySet, name_of, &expression)) return false;
  pTag->expression = NewNarrow(expression);
  return true;
}

void CodeBaseDB::DestroyField4Info(FIELD4INFO* pFields, uint32_t ulCount) {
  if (pFields == nullptr) return;
  for (uint32_t i = 0; i < ulCount; ++i) delete[] pFields[i].name;
  delete[] pFields;
}

void CodeBaseDB::DestroyTag4Info(TAG4INFO* pTags, uint32_t ulCount) {
  if (pTags == nullptr) return;
  for (uint32_t i = 0; i < ulCount; ++i) {
    delete[] pTags[i].name;
    delete[] pTags[i].expression;
  }
  delete[] pTags;
}

}  // namespace merovane
