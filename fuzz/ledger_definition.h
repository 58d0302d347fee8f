// The ledger definition that the definition targets and their seed writers share: a field of
// every value type and two key sets, built in the order every producer of definitions keeps.
#pragma once

#include <cstdint>

#include "storage/definition/ddf_fmt.h"
#include "storage/definition/mode_type.h"

namespace fuzz {

inline void FillLedger(merovane::DDFFmt* ddf, const char16_t* class_id = u"LEDGER") {
  using namespace merovane;
  ddf->SetRecID(class_id);
  ddf->SetTabID(u"LEDGER");
  ddf->SetVersion(2);
  ddf->SetBuild(u"5");
  ddf->SetDescription(u"\u5E33\u672C");
  ddf->SetRemark(u"");
  const struct {
    const char16_t* name;
    uint32_t mode, act, stor, txt, back;
  } fields[] = {
      {u"ACCT", kModeText, 12, 12, 12, 0},  {u"AMOUNT", kModeNumeric, 12, 10, 8, 2},
      {u"POSTED", kModeDate, 19, 14, 8, 6}, {u"PERIOD", kModePeriod, 7, 6, 6, 0},
      {u"BLOB", kModeBinary, 8, 8, 8, 0},   {u"MEMO", kModeText, 40, 40, 40, 0},
  };
  for (const auto& f : fields) {
    const uint32_t number = ddf->CreateField();
    ddf->SetFieldColID(number, f.name);
    ddf->SetFieldAttribute(number, f.mode, f.act, f.stor, f.txt, f.back);
  }
  const uint32_t keys[2][2] = {{1, 3}, {3, 2}};
  for (const auto& parts : keys) {
    const uint32_t key = ddf->CreateKeySet();
    ddf->SetKeyColNum(key, 2);
    ddf->SetKeyInfo(key, 1, parts[0], 1, 1);
    ddf->SetKeyInfo(key, 2, parts[1], 1, 1);
  }
  ddf->SortKeyInfoArray();
}

}  // namespace fuzz
