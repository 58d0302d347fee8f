#include "storage/catalogue/restructure_copy.h"

#include <algorithm>
#include <string>
#include <vector>

#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"

namespace merovane {
namespace {

// The places a field takes in the virtual record.
uint32_t Width(const DDFFIELD& field) {
  return IsNumericMode(field.ModeType) ? field.ActLen : field.StorLen;
}

bool SameType(uint32_t a, uint32_t b) { return a == b || (IsNumericMode(a) && IsNumericMode(b)); }

// A number text in the new field's stored form, from its value: the sign, the integer digits
// right-aligned and filled with '0', and with decimals a point and the decimals. False when
// the value's digits do not fit.
bool FormatNumber(bool negative, std::u16string_view whole, std::u16string_view fraction,
                  const DDFFIELD& field, char16_t* out) {
  const uint32_t width = field.ActLen;
  const uint32_t decimals = field.BackDec;
  const uint32_t tail = decimals > 0 ? decimals + 1 : 0;
  if (width < tail + 1) return false;
  const uint32_t front = width - 1 - tail;
  while (!whole.empty() && whole.front() == u'0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == u'0') fraction.remove_suffix(1);
  if (whole.size() > front || fraction.size() > decimals) return false;
  const bool zero = whole.empty() && fraction.empty();
  std::fill_n(out, width, u'0');
  out[0] = negative && !zero ? u'-' : u'+';
  std::copy(whole.begin(), whole.end(), out + 1 + front - whole.size());
  if (decimals > 0) {
    out[1 + front] = u'.';
    std::copy(fraction.begin(), fraction.end(), out + 2 + front);
  }
  return true;
}

// Reads a stored number text: a sign, digits and maybe a point; blanks count for nothing.
void ParseNumber(std::u16string_view text, bool* negative, std::u16string* whole,
                 std::u16string* fraction) {
  *negative = false;
  bool after_point = false;
  for (const char16_t c : text) {
    if (c == u'-') {
      *negative = true;
    } else if (c == u'.') {
      after_point = true;
    } else if (c >= u'0' && c <= u'9') {
      (after_point ? fraction : whole)->push_back(c);
    }
  }
}

int32_t InitialValue(const DDFFIELD& field, char16_t* out) {
  const uint32_t width = Width(field);
  const uint32_t mode = field.ModeType;
  if (IsNumericMode(mode)) {
    return FormatNumber(false, u"", u"", field, out) ? 0 : kCopyNumberShorter;
  }
  switch (mode) {
    case kModeText: std::fill_n(out, width, u' '); return 0;
    // Zero bytes, as a new row's binary value has them and as widening pads it.
    case kModeBinary: std::fill_n(out, width, u'\0'); return 0;
    case kModePeriod: std::fill_n(out, width, u'0'); return 0;
    case kModeDate: {
      // The earliest date, so that the rows are found by a key over the column.
      const std::u16string_view date = u"19000101";
      std::fill_n(out, width, u'0');
      std::copy_n(date.begin(), std::min<size_t>(width, date.size()), out);
      return 0;
    }
    default: return kCopyBadType;
  }
}

int32_t Convert(const DDFFIELD& from, const char16_t* old_value, const DDFFIELD& to,
                int32_t iAllowTrunc, char16_t* out) {
  const uint32_t mode = to.ModeType;
  if (IsNumericMode(mode)) {
    if (to.TxtLen < from.TxtLen || to.BackDec < from.BackDec) return kCopyNumberShorter;
    bool negative = false;
    std::u16string whole, fraction;
    ParseNumber(std::u16string_view(old_value, Width(from)), &negative, &whole, &fraction);
    return FormatNumber(negative, whole, fraction, to, out) ? 0 : kCopyNumberShorter;
  }
  const uint32_t old_width = Width(from);
  const uint32_t new_width = Width(to);
  switch (mode) {
    case kModeText:
      if (new_width < old_width && iAllowTrunc != 1 && iAllowTrunc != 3) return kCopyTextShorter;
      break;
    case kModePeriod:
      if (from.StorLen != to.StorLen) return kCopyPeriodChanged;
      break;
    case kModeDate:
      if (from.TxtLen + from.BackDec != to.TxtLen + to.BackDec) return kCopyDateChanged;
      break;
    default:
      // Binary by its bytes: a byte fewer may leave the characters as many, and is lost all
      // the same.
      if (to.ActLen < from.ActLen && iAllowTrunc <= 0) return kCopyOtherShorter;
      break;
  }
  const uint32_t kept = std::min(old_width, new_width);
  std::copy_n(old_value, kept, out);
  std::fill_n(out + kept, new_width - kept, mode == kModeText ? u' ' : u'\0');
  return 0;
}

}  // namespace

int32_t CpyTableByDDF(CodeBaseTB* pOldTable, CodeBaseTB* pNewTable, DDFFmt* pOldDDF,
                      DDFFmt* pNewDDF, int32_t iAllowTrunc) {
  if (pOldTable == nullptr || pNewTable == nullptr || pOldDDF == nullptr || pNewDDF == nullptr) {
    return kTbFail;
  }
  for (uint32_t number = 1; number <= pNewDDF->GetTotalFieldNum(); ++number) {
    const DDFFIELD* field = pNewDDF->GetDDFField(number);
    if (field == nullptr) return kTbFail;
    const uint32_t mode = field->ModeType;
    if (!IsNumericMode(mode) && mode != kModeText && mode != kModePeriod && mode != kModeDate &&
        mode != kModeBinary) {
      return kCopyBadType;
    }
  }
  pOldTable->SetExpectedLayout(pOldDDF->GetTotalFieldNum(), pOldDDF->GetTotalKeyNum());
  if (pOldTable->OpenExisting() != kTbOk || pNewTable->Open(pNewDDF) != kTbOk) return kTbFail;
  // Every field of both layouts must lie inside its record.
  const auto inside = [](const DDFFmt& ddf) {
    for (uint32_t number = 1; number <= ddf.GetTotalFieldNum(); ++number) {
      const DDFFIELD* field = ddf.GetDDFField(number);
      if (field == nullptr || field->StartPos == 0 ||
          field->StartPos - 1 + Width(*field) > ddf.GetRecSize()) {
        return false;
      }
    }
    return true;
  };
  if (!inside(*pOldDDF) || !inside(*pNewDDF)) return kTbFail;

  std::vector<char16_t> old_record((pOldTable->GetRecLen() + 1) * 2 + pOldDDF->GetRecSize());
  std::vector<char16_t> new_record((pNewTable->GetRecLen() + 1) * 2 + pNewDDF->GetRecSize());
  const auto old_length = static_cast<uint32_t>(old_record.size());
  int32_t result = pOldTable->ReadFirst(1, old_record.data(), old_length, pOldDDF);
  if (result == kTbNotFound) return kTbOk;
  if (result != kTbOk) return kTbFail;
  while (result == kTbOk) {
    std::fill(new_record.begin(), new_record.end(), u'\0');
    for (uint32_t number = 1; number <= pNewDDF->GetTotalFieldNum(); ++number) {
      const DDFFIELD& to = *pNewDDF->GetDDFField(number);
      const DDFFIELD* from = pOldDDF->GetDDFField_by_Col(to.ColID);
      char16_t* out = new_record.data() + to.StartPos - 1;
      const int32_t converted =
          from != nullptr && SameType(from->ModeType, to.ModeType)
              ? Convert(*from, old_record.data() + from->StartPos - 1, to, iAllowTrunc, out)
              : InitialValue(to, out);
      if (converted != 0) return converted;
    }
    result = pNewTable->Write(new_record.data(), pNewDDF->GetRecSize(), pNewDDF);
    if (result != kTbOk) return result;
    result = pOldTable->ReadNextWithoutSeek(old_record.data(), old_length);
  }
  // Only the end of the table ends the copy well; a step that failed does not.
  return result == kTbNotFound ? kTbOk : kTbFail;
}

}  // namespace merovane
