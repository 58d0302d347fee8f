// The engine fields and index tags of a table made from a data definition.
#include <cstdio>
#include <string>

#include "platform/os/codepage.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/create_info.h"

namespace merovane {
namespace {

using platform::xbase::FIELD4INFO;
using platform::xbase::TAG4INFO;

constexpr uint32_t kMaxNameLength = 255;

// A name as a key expression writes it: plain names as they are, any other in brackets with
// ']' doubled.
std::string ExpressionName(const std::string& name) {
  bool plain =
      !name.empty() && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  for (const char c : name) {
    plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_');
  }
  if (plain) return name;
  std::string quoted = "[";
  for (const char c : name) {
    quoted += c;
    if (c == ']') quoted += ']';
  }
  return quoted + "]";
}

std::string NarrowName(const DDFFIELD* field) {
  if (field == nullptr || field->ColID == nullptr) return {};
  return platform::os::cp950::ToNarrow(std::u16string_view(field->ColID, field->ulColIDLen));
}

}  // namespace

int32_t CodeBaseTB::CreateField4Info(DDFFmt* pDDF) {
  if (pDDF == nullptr) return kTbFail;
  if (create_ == nullptr) create_ = new CreateInfo;
  create_->fields.clear();
  for (uint32_t i = 1; i <= pDDF->GetTotalFieldNum(); ++i) {
    const DDFFIELD* field = pDDF->GetDDFField(i);
    if (field == nullptr) return kTbFail;
    const std::string name = NarrowName(field);
    if (field->ulColIDLen > kMaxNameLength || name.size() > kMaxNameLength) return kTbNameTooLong;
    FIELD4INFO info{create_->Keep(name), 'Z', 0, 0, 0};
    uint32_t width = 0;
    switch (field->ModeType) {
      case kModeText: width = 2 * field->ActLen; break;
      case kModePeriod:
      case kModeBinary: width = 2 * field->StorLen; break;
      case kModeDate:
        info.type = 'C';
        width = field->TxtLen + field->BackDec;
        break;
      case kModeNumeric17:
      case kModeNumeric:
      case kModeNumeric19:
        info.type = 'N';
        width = field->ActLen;
        info.dec = static_cast<uint16_t>(field->BackDec);
        break;
      default: return kTbBadType;
    }
    // A width the engine cannot hold is refused by the create itself.
    info.len = static_cast<uint16_t>(width > 0xFFFF ? 0xFFFF : width);
    create_->fields.push_back(info);
  }
  create_->fields.push_back({nullptr, 0, 0, 0, 0});
  return kTbOk;
}

int32_t CodeBaseTB::CreateTag4Info(DDFFmt* pDDF) {
  if (pDDF == nullptr) return kTbFail;
  if (create_ == nullptr) create_ = new CreateInfo;
  create_->tags.clear();
  for (uint32_t k = 1; k <= pDDF->GetTotalKeyNum(); ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "TAG%7u", k);
    const DDFKEYSET* key_set = pDDF->GetDDFKeySet(k);
    if (key_set == nullptr || key_set->ulFieldNum == 0) return kTbFail;
    for (uint32_t i = 0; i < key_set->ulFieldNum; ++i) {
      if (key_set->pKeyInfo[i].pField == nullptr) return kTbBadType;
    }
    TAG4INFO tag{create_->Keep(name), nullptr, ".NOT. DELETED()", platform::xbase::e4unique, 0};
    if (!GetTagExpression(key_set, &tag)) return kTbKeyTooLong;
    create_->tags.push_back(tag);
  }
  create_->tags.push_back({"DEL4REUSE", nullptr, nullptr, 0, 0});
  create_->tags.push_back({nullptr, nullptr, nullptr, 0, 0});
  return kTbOk;
}

bool CodeBaseTB::GetTagExpression(const DDFKEYSET* pKeySet, TAG4INFO* pTag) {
  if (pKeySet == nullptr) return true;
  if (pTag == nullptr || create_ == nullptr) return false;
  std::string expression;
  uint32_t bytes = 0;
  for (uint32_t i = 0; i < pKeySet->ulFieldNum; ++i) {
    const DDFKEYSETINFO& part = pKeySet->pKeyInfo[i];
    const DDFFIELD* field = part.pField;
    // A part on a field the definition lacks cannot be indexed.
    if (field == nullptr) return false;
    if (!expression.empty()) expression += '+';
    const std::string name = ExpressionName(NarrowName(field));
    if (IsNumericMode(field->ModeType)) {
      const uint32_t width = field->TxtLen + 1 + (field->BackDec > 0 ? 1 : 0) + field->BackDec;
      expression += "STRZERO(" + name + "," + std::to_string(width) + "," +
                    std::to_string(field->BackDec) + ")";
      bytes += part.ContLen;
    } else if (field->ModeType == kModeDate) {
      expression += name;
      bytes += part.ContLen;
    } else {
      expression += name;
      bytes += 2 * part.ContLen;
    }
  }
  if (bytes > kMaxKeyBytes) return false;
  pTag->expression = create_->Keep(std::move(expression));
  return true;
}

}  // namespace merovane
