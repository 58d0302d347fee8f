// The engine field and tag descriptions of a definition, in the general heap.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/codepage.h"
#include "storage/catalogue/codebase_db.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {

using platform::xbase::FIELD4INFO;
using platform::xbase::TAG4INFO;

namespace {

constexpr uint32_t kMaxNameLength = 255;
constexpr uint32_t kMaxKeyLength = 1022;

char* NewNarrow(const std::string& text) {
  auto* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A name as a key expression writes it: a plain name as it is, any other in brackets with ']'
// doubled.
std::string ExpressionName(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  bool plain = !name.empty() && letter(name[0]);
  for (const char c : name) plain = plain && (letter(c) || (c >= '0' && c <= '9') || c == '_');
  if (plain) return std::string(name);
  std::string quoted = "[";
  for (const char c : name) {
    quoted += c;
    if (c == ']') quoted += ']';
  }
  return quoted + "]";
}

}  // namespace

FIELD4INFO* CodeBaseDB::CreateField4Info(DDFFmt* pDDF) {
  if (pDDF == nullptr) return nullptr;
  const uint32_t count = pDDF->GetTotalFieldNum();
  auto* fields = new FIELD4INFO[count + 1]();
  for (uint32_t i = 0; i < count; ++i) {
    const DDFFIELD* field = pDDF->GetDDFField(i + 1);
    const std::string name = platform::os::cp950::ToNarrow(
        std::u16string_view(field->ColID == nullptr ? u"" : field->ColID, field->ulColIDLen));
    if (field->ulColIDLen > kMaxNameLength || name.size() > kMaxNameLength) {
      DestroyField4Info(fields, count);
      return nullptr;
    }
    FIELD4INFO& info = fields[i];
    uint32_t width = 0;
    switch (field->ModeType) {
      case kModeText: info.type = 'Z', width = 2 * field->ActLen; break;
      case kModePeriod:
      case kModeBinary: info.type = 'Z', width = 2 * field->StorLen; break;
      case kModeDate: info.type = 'C', width = field->TxtLen + field->BackDec; break;
      case kModeNumeric17:
      case kModeNumeric:
      case kModeNumeric19:
        info.type = 'N', width = field->ActLen;
        info.dec = static_cast<uint16_t>(field->BackDec);
        break;
      default:
        // An empty entry would end the array there and drop the fields after it.
        DestroyField4Info(fields, count);
        return nullptr;
    }
    info.len = static_cast<uint16_t>(width > 0xFFFF ? 0xFFFF : width);
    info.name = NewNarrow(name);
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
  std::string expression;
  uint32_t bytes = 0;
  for (uint32_t i = 0; i < pKeySet->ulFieldNum; ++i) {
    const DDFKEYSETINFO& part = pKeySet->pKeyInfo[i];
    const DDFFIELD* field = part.pField;
    if (field == nullptr || pFields[part.ulFieldNo - 1].name == nullptr) return false;
    if (!expression.empty()) expression += '+';
    const std::string name = ExpressionName(pFields[part.ulFieldNo - 1].name);
    if (IsNumericMode(field->ModeType)) {
      const uint32_t width = field->TxtLen + 1 + (field->BackDec > 0 ? 1 : 0) + field->BackDec;
      expression += "STRZERO(" + name + "," + std::to_string(width) + "," +
                    std::to_string(field->BackDec) + ")";
      bytes += part.ContLen;
    } else {
      expression += name;
      bytes += field->ModeType == kModeDate ? part.ContLen : 2 * part.ContLen;
    }
  }
  if (bytes > kMaxKeyLength) return false;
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
