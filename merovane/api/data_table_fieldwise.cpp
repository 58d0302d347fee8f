// DataTable: the buffer moved one field at a time, through storage's per-field assignment and
// its typed field readers, and the test for a key at its highest value.
#include <cstdio>

#include "api/data_table_state.h"
#include "api/record_codec.h"
#include "storage/definition/mode_type.h"

namespace merovane {

using Kestrion::ByteArray;
using Kestrion::DateTime;
using Kestrion::Decimal;
using Kestrion::Period;

void DataTable::EnableLog() { s_->log_found = table_log::EnableLog(); }

bool DataTable::AssignFieldsToCodeBase() {
  State& s = *s_;
  if (!s.ddf || !s.tb) return false;
  std::vector<uint8_t> raw;
  if (record::WriteRecord(*s.ddf, s.Values(), &raw) != QzAccess::Success) return false;
  size_t at = 0;
  for (uint32_t i = 1; i <= s.ddf->GetTotalFieldNum(); ++i) {
    const DDFFIELD& f = *s.ddf->GetDDFField(i);
    const size_t width = record::StoredWidth(f);
    platform::xbase::FIELD4* field = s.tb->GetField(i);
    // The engine takes its own width of bytes: it must lie within what was built.
    if (field == nullptr || at + platform::xbase::f4len(field) > raw.size()) return false;
    if (f.ModeType == kModePeriod) {
      // Here the empty period is written as it reads, 000101.
      const Period& period = *s.BufferAt(i - 1).Get<Period>();
      char digits[16];
      std::snprintf(digits, sizeof digits, "%04d%02d", period.Year(), period.PP());
      for (size_t k = 0; k < 6; ++k) {
        raw[at + 2 * k] = static_cast<uint8_t>(digits[k]);
        raw[at + 2 * k + 1] = 0;
      }
    }
    const uint32_t mode = IsNumericMode(f.ModeType) ? kModeNumeric17 : f.ModeType;
    if (s.tb->SetField(i, mode, raw.data() + at) != 0) return false;
    at += width;
  }
  return true;
}

QzAccess DataTable::SetRecordBufEx() {
  State& s = *s_;
  if (!s.Ready()) return QzAccess::Failed;
  const uint32_t count = s.ddf->GetTotalFieldNum();
  if (s.BufferSize() != count) s.Buffer().assign(count, Value());
  std::u16string text;
  for (uint32_t i = 1; i <= count; ++i) {
    const DDFFIELD& f = *s.ddf->GetDDFField(i);
    Value& slot = s.MutableAt(i - 1);
    if (f.ModeType == kModeText) {
      text.assign(f.ActLen, u' ');
      if (s.tb->ReadTCharField(i, text.data(), f.ActLen) != 0) return QzAccess::Failed;
      slot = Value(text);
    } else if (f.ModeType == kModePeriod) {
      int32_t year = 0, number = 0;
      Period period;
      if (s.tb->ReadPeriodField(i, &year, &number) != 0) return QzAccess::Failed;
      // 000000 is how the empty period is kept.
      if ((year != 0 || number != 0) && !Period::TryMake(year, number, &period)) {
        return QzAccess::Failed;
      }
      slot = Value(period);
    } else if (IsNumericMode(f.ModeType)) {
      text.assign(size_t{f.ActLen} + 1, u'\0');
      Decimal number;
      if (s.tb->ReadNumField(i, text.data(), f.ActLen + 1) != 0 ||
          !Decimal::TryParse(std::u16string_view(text.data(), f.ActLen), &number)) {
        return QzAccess::Failed;
      }
      slot = Value(number);
    } else if (f.ModeType == kModeDate) {
      int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milli = 0;
      DateTime date;
      if (s.tb->ReadDateField(i, &year, &month, &day, &hour, &minute, &second, &milli) != 0 ||
          !DateTime::TryMake(year, month, day, hour, minute, second, milli, &date)) {
        return QzAccess::Failed;
      }
      slot = Value(date);
    } else if (f.ModeType == kModeBinary) {
      const char* bytes = nullptr;
      if (s.tb->ReadBinaryField(i, &bytes) != 0) return QzAccess::Failed;
      const auto* first = reinterpret_cast<const uint8_t*>(bytes);
      slot = Value(ByteArray(first, first + f.ActLen));
    } else {
      return QzAccess::NotAllowed;
    }
  }
  return QzAccess::Success;
}

}  // namespace merovane
