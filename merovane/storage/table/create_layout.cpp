// The engine fields and index tags of a table made from a data definition.
#include <cstdio>
#include <string>

#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/create_info.h"
#include "storage/table/engine_layout.h"

namespace merovane {

using platform::xbase::FIELD4INFO;
using platform::xbase::TAG4INFO;

int32_t CodeBaseTB::CreateField4Info(DDFFmt* pDDF) {
  if (pDDF == nullptr) return kTbFail;
  if (create_ == nullptr) create_ = new CreateInfo;
  create_->fields.clear();
  for (uint32_t i = 1; i <= pDDF->GetTotalFieldNum(); ++i) {
    const DDFFIELD* field = pDDF->GetDDFField(i);
    if (field == nullptr) return kTbFail;
    const std::string name = engine_layout::FieldName(*field);
    if (field->ulColIDLen > engine_layout::kMaxFieldName ||
        name.size() > engine_layout::kMaxFieldName)
      return kTbNameTooLong;
    FIELD4INFO info{create_->Keep(name), 0, 0, 0, 0};
    if (!engine_layout::FieldKind(*field, &info)) return kTbBadType;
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
  const auto name_of = [](const DDFKEYSETINFO& part) {
    return engine_layout::FieldName(*part.pField);
  };
  if (!engine_layout::KeyExpression(*pKeySet, name_of, &expression)) return false;
  pTag->expression = create_->Keep(std::move(expression));
  return true;
}

}  // namespace merovane
