// Gen_CBQRYSTMT and Ex_CloneQRYSTMT: from a query text to view criteria.
//
// The query is parsed in a private pool against a column list made from the definition; the
// first statement's conditions are then copied onto the general heap and prepared for the row
// test (criteria_prepare.cpp). Nothing of the parse outlives the call.
#include <new>
#include <string>
#include <string_view>

#include "foundation/format/date_format.h"
#include "foundation/memory/lpmem.h"
#include "platform/os/codepage.h"
#include "query/column_list.h"
#include "query/query_records.h"
#include "query/zepl_parser.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/view/criteria_prepare.h"
#include "storage/view/view_criteria.h"

namespace merovane {
namespace {

namespace cp950 = platform::os::cp950;

// The table storage's date mask: day/month/year with four-digit years.
constexpr DATEFORMAT kViewDateMask{
    .separator = '/',
    .order = DateOrder::kDayMonthYear,
    .year_form = YearForm::kFourDigits,
    .month_form = MonthForm::kNumber,
    .day_form = DayForm::kNumber,
    .week_pad = 0,
    .day_of_year_pad = 0,
};

// The pool, column list and column array of one parse, released in reverse order.
class ParseWork {
 public:
  ParseWork() { pool_ok_ = MemCreate(&pool_, 4096) == 1; }
  ~ParseWork() {
    if (columns_ != nullptr) FFP_FreeColArray(list_, &columns_, column_count_);
    if (list_ != nullptr) FFP_Destroy(list_);
    if (pool_ok_) MemDestroy(pool_);
  }
  ParseWork(const ParseWork&) = delete;
  ParseWork& operator=(const ParseWork&) = delete;

  // One column per definition field, in field order; false when the list cannot be made or a
  // name does not survive code page 950.
  bool AddColumns(const DDFFmt& ddf) {
    if (!pool_ok_ || (list_ = FFP_Init(&pool_)) == nullptr) return false;
    for (uint32_t no = 1; no <= ddf.GetTotalFieldNum(); ++no) {
      const DDFFIELD* field = ddf.GetDDFField(no);
      if (field == nullptr || field->ColID == nullptr) return false;
      bool lost = false;
      const std::string name =
          cp950::ToNarrow(std::u16string_view(field->ColID, field->ulColIDLen), &lost);
      if (lost || name.empty()) return false;
      if (!FFP_AddColumn(list_, name.c_str(), nullptr, static_cast<uint16_t>(field->ModeType),
                         static_cast<uint16_t>(field->TxtLen),
                         static_cast<uint16_t>(field->BackDec), field->ActLen, field->StorLen,
                         field->StartPos, 0, false))
        return false;
    }
    columns_ = FFP_GetColArray(list_, &column_count_);
    return columns_ != nullptr && static_cast<uint32_t>(column_count_) == ddf.GetTotalFieldNum();
  }

  LPMEM* pool() { return &pool_; }
  const MPCOLINFO* columns() const { return columns_; }
  uint16_t column_count() const { return static_cast<uint16_t>(column_count_); }

 private:
  LPMEM pool_;
  bool pool_ok_ = false;
  FFP_COLARY* list_ = nullptr;
  MPCOLINFO* columns_ = nullptr;
  int32_t column_count_ = 0;
};

bool IsWideMode(uint32_t mode_type) {
  const uint32_t plain = mode_type & ~kModeEncrypted;
  return plain == kModeText || plain == kModePeriod;
}

// A copy of a parsed text on the general heap, widened on wide columns; null for null.
void* CopyText(const char* text, bool wide, bool* failed) {
  if (text == nullptr) return nullptr;
  const std::string_view narrow(text);
  if (!wide) {
    char* copy = new (std::nothrow) char[narrow.size() + 1];
    if (copy == nullptr) {
      *failed = true;
      return nullptr;
    }
    narrow.copy(copy, narrow.size());
    copy[narrow.size()] = '\0';
    return copy;
  }
  // Wide texts live in char blocks too, so that every text is freed the same way.
  const std::u16string widened = cp950::ToWide(narrow);
  char* block = new (std::nothrow) char[(widened.size() + 1) * sizeof(char16_t)];
  if (block == nullptr) {
    *failed = true;
    return nullptr;
  }
  char16_t* copy = reinterpret_cast<char16_t*>(block);
  widened.copy(copy, widened.size());
  copy[widened.size()] = u'\0';
  return copy;
}

bool CopyRange(const QRYRANGE& from, bool wide, CBQRYRANGE* to) {
  bool failed = false;
  to->pLowValue = CopyText(from.from, wide, &failed);
  to->pHighValue = CopyText(from.to, wide, &failed);
  to->pMatchPattern = CopyText(from.include, wide, &failed);
  to->pExclPattern = CopyText(from.exclude, wide, &failed);
  to->byInclExact = from.include_exact;
  to->byExclExact = from.exclude_exact;
  to->byLink = from.link;
  to->byCompFlag = from.comparison;
  return !failed;
}

bool CopyColumn(const QRYINFO& from, const DDFFmt& ddf, CBQRYINFO* to) {
  to->usColIndex = from.column;
  const DDFFIELD* field = ddf.GetDDFField(static_cast<uint32_t>(from.column) + 1);
  if (field == nullptr) return false;
  to->field = CriteriaFieldOf(field->ModeType);
  if (from.range_count == 0) return true;
  to->pRange = new (std::nothrow) CBQRYRANGE[from.range_count]();
  if (to->pRange == nullptr) return false;
  to->usRangeCount = from.range_count;
  const bool wide = IsWideMode(field->ModeType);
  for (uint16_t i = 0; i < from.range_count; ++i) {
    if (!CopyRange(from.ranges[i], wide, &to->pRange[i])) return false;
    if (!PrepareRange(to->field, field->BackDec, &to->pRange[i])) return false;
  }
  return true;
}

}  // namespace

CBQRYSTMT* Gen_CBQRYSTMT(const char16_t* pQuery, DDFFmt* pDDF, bool /*bGetFullRec*/) {
  if (pQuery == nullptr || pDDF == nullptr) return nullptr;
  // A character that code page 950 cannot hold would reach the parser as '?', a wildcard.
  bool lost = false;
  const std::string query = cp950::ToNarrow(std::u16string_view(pQuery), &lost);
  if (lost) return nullptr;

  ParseWork work;
  if (!work.AddColumns(*pDDF)) return nullptr;
  CBQRYSTMT* criteria = nullptr;
  {
    CZeplParser parser(work.columns(), work.column_count(), 0, nullptr, &kViewDateMask,
                       work.pool());
    if (parser.failed()) return nullptr;
    QRYSTMT* chain = nullptr;
    if (parser.ParseQueryString(query.c_str(), &chain) == kParseOk)
      criteria = Ex_CloneQRYSTMT(chain, pDDF);
    parser.FreeQueryStatement(&chain, nullptr);
  }
  return criteria;
}

CBQRYSTMT* Ex_CloneQRYSTMT(const QRYSTMT* pStmt, DDFFmt* pDDF) {
  if (pStmt == nullptr || pDDF == nullptr) return nullptr;
  CBQRYSTMT* criteria = new (std::nothrow) CBQRYSTMT{};
  if (criteria == nullptr) return nullptr;
  if (pStmt->info_count > 0) {
    criteria->pQryInfo = new (std::nothrow) CBQRYINFO[pStmt->info_count]();
    if (criteria->pQryInfo == nullptr) {
      delete criteria;
      return nullptr;
    }
    criteria->usColCount = pStmt->info_count;
  }
  for (uint16_t i = 0; i < pStmt->info_count; ++i) {
    if (!CopyColumn(pStmt->infos[i], *pDDF, &criteria->pQryInfo[i])) {
      Ex_DestroyQRYSTMT(&criteria);
      return nullptr;
    }
  }
  return criteria;
}

void Ex_DestroyQRYSTMT(CBQRYSTMT** ppStmt) {
  if (ppStmt == nullptr || *ppStmt == nullptr) return;
  CBQRYSTMT* criteria = *ppStmt;
  for (uint16_t i = 0; i < criteria->usColCount; ++i) {
    CBQRYINFO& info = criteria->pQryInfo[i];
    for (uint16_t r = 0; r < info.usRangeCount; ++r) ReleaseRange(&info.pRange[r]);
    delete[] info.pRange;
  }
  delete[] criteria->pQryInfo;
  delete criteria;
}

}  // namespace merovane
