// The record value buffer's stored forms, by field type, in both directions.
#include "api/record_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "api/ddf_struct.h"
#include "platform/os/bytes.h"
#include "storage/definition/mode_type.h"

namespace merovane::record {
namespace {

using AbstractConnector::DBConnection::ColumnType;
using Kestrion::ByteArray;
using Kestrion::DateTime;
using Kestrion::Decimal;
using Kestrion::Period;

constexpr uint32_t kMaxNumericWidth = 95;

// A stored form is written into room made for it beforehand: every form's width is known from
// its field alone (StoredWidth, KeyPartWidth), so that a record or a key is sized once.
class Room {
 public:
  explicit Room(uint8_t* at) : at_(at) {}
  void Put(char c) { *at_++ = static_cast<uint8_t>(c); }
  // memset and memcpy take no null pointer, even for no bytes: an empty byte array has none.
  void Fill(size_t count, char c) {
    if (count == 0) return;
    std::memset(at_, c, count);
    at_ += count;
  }
  void Copy(const void* from, size_t count) {
    if (count == 0) return;
    std::memcpy(at_, from, count);
    at_ += count;
  }
  void Copy(std::string_view text) { Copy(text.data(), text.size()); }
  void Wide(char16_t c) {
    platform::os::StoreU16(reinterpret_cast<std::byte*>(at_), c);
    at_ += 2;
  }
  uint8_t* at() const { return at_; }

 private:
  uint8_t* at_;
};

char16_t GetWide(const uint8_t* p) {
  return platform::os::LoadU16(reinterpret_cast<const std::byte*>(p));
}
static_assert(std::endian::native == std::endian::little);

// A text field: `width` characters, the text first, blanks after.
void PutText(Room& out, std::u16string_view text, uint32_t width) {
  const size_t copied = std::min<size_t>(text.size(), width);
  out.Copy(text.data(), 2 * copied);  // UTF-16LE is the native order (asserted above)
  for (size_t i = copied; i < width; ++i) out.Wide(u' ');
}

// `count` decimal digits of `value` (0 to 10^count - 1), zero-filled.
void DigitsInto(char* out, int value, int count) {
  auto rest = static_cast<unsigned>(value);
  for (int i = count; i-- > 0; rest /= 10) out[i] = static_cast<char>('0' + rest % 10);
}

void PutDigits(Room& out, int value, int count) {
  char digits[10];
  DigitsInto(digits, value, count);
  out.Copy(digits, static_cast<size_t>(count));
}

// YYYYMMDD, then the time digits BackDec asks for; '0' for any digit no rule reaches: 8 +
// BackDec bytes.
void PutDate(Room& out, const DateTime& value, uint32_t back_dec) {
  const uint8_t* start = out.at();
  DateTime date = value.Year() < 1900 ? DateTime(1900, 1, 1) : value;
  PutDigits(out, date.Year(), 4);
  PutDigits(out, date.Month(), 2);
  PutDigits(out, date.Day(), 2);
  if (back_dec >= 4) {
    PutDigits(out, date.Hour(), 2);
    PutDigits(out, date.Minute(), 2);
  }
  if (back_dec >= 6) PutDigits(out, date.Second(), 2);
  if (back_dec == 8) PutDigits(out, date.Millisecond() / 10, 2);
  if (back_dec >= 9) PutDigits(out, date.Millisecond(), 3);
  out.Fill(8 + back_dec - static_cast<size_t>(out.at() - start), '0');
}

// Six UTF-16 digits: 12 bytes.
void PutPeriod(Room& out, const Period& value) {
  char digits[6];
  const bool empty = value == Period::MinValue();
  DigitsInto(digits, empty ? 0 : value.Year(), 4);
  DigitsInto(digits + 4, empty ? 0 : value.PP(), 2);
  for (const char digit : digits) out.Wide(static_cast<char16_t>(digit));
}

int Digits(const uint8_t* p, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    value = value * 10 + (p[i] - '0');
  }
  return value;
}

DateTime ReadDate(const uint8_t* p, uint32_t back_dec) {
  int year = Digits(p, 4), month = Digits(p + 4, 2), day = Digits(p + 6, 2);
  int hour = 0, minute = 0, second = 0, ms = 0;
  if (back_dec >= 4) {
    hour = Digits(p + 8, 2);
    minute = Digits(p + 10, 2);
  }
  if (back_dec >= 6) second = Digits(p + 12, 2);
  if (back_dec == 8) {
    int two = Digits(p + 14, 2);
    ms = two < 0 ? -1 : two * 10;
  }
  if (back_dec >= 9) ms = Digits(p + 14, 3);
  DateTime value;
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || ms < 0 ||
      !DateTime::TryMake(year, month, day, hour, minute, second, ms, &value)) {
    return DateTime();
  }
  return value;
}

// A number's sign, integer digits (at least one) and decimal digits, the decimals cut to
// `back_dec`, read off its digits without building its text. The views point into the object
// or into what it was made from.
class NumberText {
 public:
  NumberText(const Decimal& value, uint32_t back_dec) {
    const std::string_view digits = value.Digits(room_);
    const size_t scale = static_cast<size_t>(value.Scale());
    integer = digits.substr(0, digits.size() - scale);
    decimals = digits.substr(digits.size() - scale, std::min<size_t>(scale, back_dec));
    negative = value.IsNegative() && !Zero();
  }
  // The number that Decimal::TryParse reads from `text`, as a row stores it, when the text is
  // in the plain form that it reads in 64 bits: blanks around, a sign, then at most 19 digits
  // and points, one point at most. `plain` is false for any other text, which must be decoded.
  NumberText(std::string_view text, uint32_t back_dec) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool minus = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
      minus = text.front() == '-';
      text.remove_prefix(1);
    }
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == text.npos ? "" : text.substr(point + 1);
    const auto digits = [](std::string_view d) {
      return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    plain = text.size() <= 19 && !(whole.empty() && fraction.empty()) && digits(whole) &&
            digits(fraction);
    if (!plain) return;
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    integer = whole.empty() ? std::string_view("0") : whole;
    decimals = fraction.substr(0, std::min<size_t>(fraction.size(), back_dec));
    round_up = fraction.size() > back_dec && fraction[back_dec] >= '5';
    negative = minus && (!Zero() || round_up);
  }
  NumberText(const NumberText&) = delete;
  NumberText& operator=(const NumberText&) = delete;

  bool plain = true;
  bool negative = false;
  std::string_view integer, decimals;
  // A stored text's first decimal past `back_dec` is 5 or more: its key, as the index makes it,
  // rounds the cut value away from zero. A value's decimals are cut as a record stores them.
  bool round_up = false;

 private:
  // -0.001 cut to two decimals is zero: no sign for it.
  bool Zero() const {
    return integer.find_first_not_of('0') == integer.npos &&
           decimals.find_first_not_of('0') == decimals.npos;
  }
  char room_[Decimal::kDigitsRoom];
};

template <typename T>
T& Fill(Value* value) {
  auto& v = value->variant();
  if (!std::holds_alternative<T>(v)) v.template emplace<T>();
  return std::get<T>(v);
}

}  // namespace

bool InitColumnLists(const DDFFmt& ddf, std::vector<DataTableColumn>* columns,
                     std::map<std::u16string, int32_t>* names) {
  columns->clear();
  names->clear();
  for (uint32_t i = 1; i <= ddf.GetTotalFieldNum(); ++i) {
    const DDFFIELD* f = ddf.GetDDFField(i);
    DataTableColumn column;
    const bool known = f && ColumnOfField(*f, false, &column);
    if (!known) {
      // Still a column, of no type, and the last one.
      column = DataTableColumn();
      column.columnName = f && f->ColID ? std::u16string(f->ColID) : std::u16string();
    }
    if (!names->emplace(column.columnName, static_cast<int32_t>(columns->size())).second) {
      throw std::invalid_argument("a column name appears twice in the definition");
    }
    columns->push_back(std::move(column));
    if (!known) return false;
  }
  return true;
}

std::vector<DataTableColumn> KeyColumns(const DDFFmt& ddf,
                                        const std::vector<DataTableColumn>& columns,
                                        uint32_t keyNo) {
  std::vector<DataTableColumn> out;
  const DDFKEYSET* key = keyNo >= 1 ? ddf.GetDDFKeySet(keyNo) : nullptr;
  if (!key) return out;
  for (uint32_t i = 0; i < key->ulFieldNum; ++i) {
    uint32_t field = key->pKeyInfo[i].ulFieldNo;
    if (field >= 1 && field <= columns.size()) out.push_back(columns[field - 1]);
  }
  return out;
}

void SetInitialValue(const DataTableColumn& column, Value* value) {
  switch (column.type) {
    case ColumnType::String: Fill<std::u16string>(value).clear(); break;
    case ColumnType::Numeric: Fill<Decimal>(value) = Decimal(); break;
    case ColumnType::Date: Fill<DateTime>(value) = DateTime(); break;
    case ColumnType::Period: Fill<Period>(value) = Period::MinValue(); break;
    case ColumnType::Binary:
      Fill<ByteArray>(value).assign(static_cast<size_t>(std::max(column.length, 0)), 0);
      break;
    default: *value = Value();
  }
}

size_t StoredWidth(const DDFFIELD& f) {
  switch (f.ModeType) {
    case kModeText: return 2 * size_t{f.ActLen};
    // Six digits, and zeros after them in a wider field.
    case kModePeriod: return 12 + 2 * (size_t{f.StorLen} - std::min<size_t>(f.StorLen, 6));
    case kModeDate: return 8 + size_t{f.BackDec};
    case kModeBinary: return 2 * size_t{f.StorLen};
    default: return f.ActLen;
  }
}

RecordLayout LayoutOf(const DDFFmt& ddf) {
  RecordLayout layout;
  layout.field_count = ddf.GetTotalFieldNum();
  for (uint32_t i = 1; i <= layout.field_count; ++i) {
    const DDFFIELD* f = ddf.GetDDFField(i);
    if (!f) break;
    const bool known = f->ModeType == kModeText || f->ModeType == kModePeriod ||
                       f->ModeType == kModeDate || f->ModeType == kModeBinary ||
                       IsNumericMode(f->ModeType);
    if (!known) break;
    FieldSlot slot;
    slot.width = StoredWidth(*f);
    slot.offset = layout.length;
    // A row's bytes stand for what WriteRecord writes here, except for a period stored wider
    // than its six digits (WriteRecord fills the rest with zeros, whatever the row holds), or a
    // numeric field that it refuses.
    slot.copyable = f->ModeType == kModePeriod   ? f->StorLen <= 6
                    : IsNumericMode(f->ModeType) ? f->ActLen > 0 && f->ActLen < kMaxNumericWidth
                                                 : true;
    slot.mode = f->ModeType;
    slot.act_len = f->ActLen;
    slot.back_dec = f->BackDec;
    slot.txt_len = f->TxtLen;
    layout.length += slot.width;
    layout.fields.push_back(slot);
  }
  for (uint32_t k = 1; k <= ddf.GetTotalKeyNum(); ++k) {
    layout.keys.push_back(KeyPlanOf(ddf, &layout, k));
  }
  return layout;
}

void ReadField(const FieldSlot& f, const uint8_t* raw, Value* slot) {
  const uint8_t* p = raw + f.offset;
  if (f.mode == kModeText) {
    // Only the padding blanks go: a text may end in a tab or an ideographic space and
    // must still match its key.
    size_t n = f.act_len;
    constexpr uint64_t kFourBlanks = 0x0020002000200020;
    for (uint64_t four = 0; n >= 4; n -= 4) {
      std::memcpy(&four, p + 2 * (n - 4), 8);
      if (four != kFourBlanks) break;
    }
    while (n > 0 && GetWide(p + 2 * (n - 1)) == u' ') --n;
    std::u16string& text = Fill<std::u16string>(slot);
    text.resize(n);
    std::memcpy(text.data(), p, 2 * n);  // stored low byte first, as in memory
  } else if (f.mode == kModePeriod) {
    int digits[6];
    bool ok = true;
    for (int k = 0; k < 6; ++k) {
      digits[k] = p[2 * k] - '0';
      ok = ok && digits[k] >= 0 && digits[k] <= 9;
    }
    Period value;
    if (!ok || !Period::TryMake(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3],
                                digits[4] * 10 + digits[5], &value)) {
      value = Period::MinValue();
    }
    Fill<Period>(slot) = value;
  } else if (f.mode == kModeDate) {
    Fill<DateTime>(slot) = ReadDate(p, f.back_dec);
  } else if (f.mode == kModeBinary) {
    ByteArray& bytes = Fill<ByteArray>(slot);
    const size_t n = std::min<size_t>(f.act_len, f.width);
    bytes.assign(p, p + n);
  } else {
    Decimal value;
    if (!Decimal::TryParse(std::string_view(reinterpret_cast<const char*>(p), f.width), &value)) {
      value = Decimal();
    }
    Fill<Decimal>(slot) = value;
  }
}

QzAccess ReadRecord(const RecordLayout& layout, const uint8_t* raw, size_t length,
                    std::vector<Value>* buffer) {
  buffer->resize(layout.field_count);
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldSlot& f = layout.fields[i];
    if (f.offset + f.width > length) return QzAccess::Failed;
    ReadField(f, raw, &(*buffer)[i]);
  }
  return layout.Complete() ? QzAccess::Success : QzAccess::NotAllowed;
}

QzAccess ReadRecord(const DDFFmt& ddf, const uint8_t* raw, size_t length,
                    std::vector<Value>* buffer) {
  return ReadRecord(LayoutOf(ddf), raw, length, buffer);
}

namespace {

// One field's stored bytes from its value, as WriteRecord describes: f.width bytes.
QzAccess PutField(const FieldSlot& f, const Value& value, Room& out) {
  if (f.mode == kModeText) {
    const std::u16string* text = value.Get<std::u16string>();
    if (!text) return QzAccess::Failed;
    PutText(out, *text, f.act_len);
  } else if (f.mode == kModePeriod) {
    const Period* period = value.Get<Period>();
    if (!period) return QzAccess::Failed;
    PutPeriod(out, *period);
    out.Fill(f.width - 12, 0);
  } else if (f.mode == kModeDate) {
    const DateTime* date = value.Get<DateTime>();
    if (!date) return QzAccess::Failed;
    PutDate(out, *date, f.back_dec);
  } else if (f.mode == kModeBinary) {
    const ByteArray* bytes = value.Get<ByteArray>();
    if (!bytes) return QzAccess::Failed;
    const size_t n = std::min(f.width, bytes->size());
    out.Copy(bytes->data(), n);
    out.Fill(f.width - n, 0);
  } else if (IsNumericMode(f.mode)) {
    if (f.act_len >= kMaxNumericWidth || f.act_len == 0) return QzAccess::Failed;
    const Decimal* number = value.Get<Decimal>();
    if (!number) return QzAccess::Failed;
    const NumberText parts(*number, f.back_dec);
    size_t body = parts.integer.size() + (parts.decimals.empty() ? 0 : 1 + parts.decimals.size());
    if (parts.integer.size() > f.txt_len || body + 1 > f.act_len) {
      return QzAccess::ValueTooLong;
    }
    out.Put(parts.negative ? '-' : '+');
    out.Fill(f.act_len - 1 - body, '0');
    out.Copy(parts.integer);
    if (!parts.decimals.empty()) {
      out.Put('.');
      out.Copy(parts.decimals);
    }
  } else {
    return QzAccess::Failed;
  }
  return QzAccess::Success;
}

// WriteRecord under the definition's layout. The fields before the first that the layout does
// not show take `layout.length` bytes, and no record goes past that field.
QzAccess WriteUnder(const RecordLayout& layout, const std::vector<Value>& buffer,
                    const uint8_t* row, const uint8_t* kept, std::vector<uint8_t>* raw) {
  const size_t count = layout.field_count;
  if (buffer.size() != count) return QzAccess::Failed;
  raw->resize(layout.length);
  Room out(raw->data());
  const auto copyable = [&](size_t i) {
    return i < layout.fields.size() && layout.fields[i].copyable;
  };
  for (size_t i = 0; i < count; ++i) {
    if (kept != nullptr && kept[i]) {
      if (!copyable(i)) return QzAccess::Failed;
      // Kept fields side by side lie side by side in the row too: copied in one go.
      const size_t from = layout.fields[i].offset;
      while (i + 1 < count && kept[i + 1] && copyable(i + 1)) ++i;
      out.Copy(row + from, layout.fields[i].offset + layout.fields[i].width - from);
      continue;
    }
    if (i >= layout.fields.size()) return QzAccess::Failed;  // no field, or of no known type
    const QzAccess put = PutField(layout.fields[i], buffer[i], out);
    if (put != QzAccess::Success) return put;
  }
  return QzAccess::Success;
}

}  // namespace

QzAccess WriteRecord(const DDFFmt& ddf, const std::vector<Value>& buffer,
                     std::vector<uint8_t>* raw) {
  return WriteRecord(ddf, buffer, nullptr, nullptr, nullptr, raw);
}

QzAccess WriteRecord(const DDFFmt& ddf, const std::vector<Value>& buffer,
                     const RecordLayout* layout, const uint8_t* row, const uint8_t* kept,
                     std::vector<uint8_t>* raw) {
  const QzAccess result = layout != nullptr ? WriteUnder(*layout, buffer, row, kept, raw)
                                            : WriteUnder(LayoutOf(ddf), buffer, row, kept, raw);
  if (result != QzAccess::Success) raw->clear();
  return result;
}

namespace {

// The bytes of a field's key part, false for a field that has no packed form.
bool KeyPartWidth(const FieldSlot& f, size_t* width) {
  if (f.mode == kModeText) {
    *width = 2 * size_t{f.act_len};
  } else if (f.mode == kModePeriod) {
    *width = f.width;  // the whole field, as the index holds it: zeros after a wider period
  } else if (f.mode == kModeDate) {
    *width = 8 + size_t{f.back_dec};
  } else if (IsNumericMode(f.mode) && f.act_len < kMaxNumericWidth) {
    *width = f.act_len;
  } else {
    return false;
  }
  return true;
}

// A number's key part: the index's zero-filled form, exactly BackDec decimals, '-' before the
// first digit, f.act_len bytes. False when it is wider than its field.
bool PutNumberKey(Room& key, const NumberText& parts, const FieldSlot& f) {
  const size_t places = f.back_dec;
  const size_t length =
      (parts.negative ? 1 : 0) + parts.integer.size() + (places > 0 ? 1 + places : 0);
  if (length > f.act_len) return false;
  if (!parts.round_up) {
    key.Fill(f.act_len - length, '0');
    if (parts.negative) key.Put('-');
    key.Copy(parts.integer);
    if (places > 0) {
      key.Put('.');
      key.Copy(parts.decimals);
      key.Fill(places - parts.decimals.size(), '0');
    }
    return true;
  }
  // The digits with one more at the last place, a leading '0' taking a carry; then the leading
  // zeros go, one digit staying before the point. act_len is below kMaxNumericWidth.
  char digits[1 + kMaxNumericWidth];
  size_t count = 0;
  digits[count++] = '0';
  for (const char c : parts.integer) digits[count++] = c;
  for (size_t k = 0; k < places; ++k) {
    digits[count++] = k < parts.decimals.size() ? parts.decimals[k] : '0';
  }
  size_t at = count;
  while (digits[at - 1] == '9') digits[--at] = '0';
  ++digits[at - 1];
  size_t first = 0;
  while (first + places + 1 < count && digits[first] == '0') ++first;
  const size_t whole = count - first - places;
  const size_t rounded = (parts.negative ? 1 : 0) + whole + (places > 0 ? 1 + places : 0);
  if (rounded > f.act_len) return false;
  key.Fill(f.act_len - rounded, '0');
  if (parts.negative) key.Put('-');
  key.Copy(digits + first, whole);
  if (places > 0) {
    key.Put('.');
    key.Copy(digits + first + whole, places);
  }
  return true;
}

// A key part from the field's value, of the width KeyPartWidth gives; false for a value of
// another kind or one that does not pack.
bool PutKeyPart(Room& key, const FieldSlot& f, const Value& value) {
  if (f.mode == kModeText) {
    const std::u16string* text = value.Get<std::u16string>();
    if (text == nullptr) return false;
    PutText(key, *text, f.act_len);
    return true;
  }
  if (f.mode == kModePeriod) {
    // As the record stores it, so that a record read can be found again.
    const Period* period = value.Get<Period>();
    if (period == nullptr) return false;
    PutPeriod(key, *period);
    key.Fill(f.width - 12, 0);
    return true;
  }
  if (f.mode == kModeDate) {
    const DateTime* date = value.Get<DateTime>();
    if (date == nullptr) return false;
    PutDate(key, *date, f.back_dec);
    return true;
  }
  const Decimal* number = value.Get<Decimal>();
  return number != nullptr && PutNumberKey(key, NumberText(*number, f.back_dec), f);
}

// The key part of a field kept as the row it was read from stores it, packed from the row's own
// bytes: the key the index holds for the row. A text's, a period's and a date's key bytes are
// its stored bytes, also when they do not read (a blank date, which reads as the earliest
// date-time), and a number in the plain form converts digit for digit, rounded as the index
// rounds it when it has more decimals than its key keeps. Any other number is decoded.
bool PutStoredPart(Room& key, const FieldSlot& f, const uint8_t* row) {
  const uint8_t* p = row + f.offset;
  if (f.mode == kModeText) {
    key.Copy(p, 2 * size_t{f.act_len});
    return true;
  }
  if (f.mode == kModePeriod || f.mode == kModeDate) {
    key.Copy(p, f.width);  // the widths of KeyPartWidth
    return true;
  }
  if (IsNumericMode(f.mode)) {
    const NumberText parts(std::string_view(reinterpret_cast<const char*>(p), f.width), f.back_dec);
    if (parts.plain) return PutNumberKey(key, parts, f);
  }
  Value value;
  ReadField(f, row, &value);
  return PutKeyPart(key, f, value);
}

}  // namespace

KeyPlan KeyPlanOf(const DDFFmt& ddf, const RecordLayout* layout, uint32_t keyNo) {
  KeyPlan plan;
  const DDFKEYSET* set = keyNo >= 1 ? ddf.GetDDFKeySet(keyNo) : nullptr;
  if (!set || set->ulFieldNum == 0) return plan;
  for (uint32_t i = 0; i < set->ulFieldNum; ++i) {
    KeyPart part;
    part.field_no = set->pKeyInfo[i].ulFieldNo;
    if (layout != nullptr && part.field_no >= 1 && part.field_no <= layout->fields.size()) {
      part.slot = layout->fields[part.field_no - 1];
      part.in_layout = true;
    } else if (const DDFFIELD* field = ddf.GetDDFField(part.field_no)) {
      part.slot.width = StoredWidth(*field);
      part.slot.mode = field->ModeType;
      part.slot.act_len = field->ActLen;
      part.slot.back_dec = field->BackDec;
    } else {
      return plan;
    }
    size_t width = 0;
    if (!KeyPartWidth(part.slot, &width)) return plan;
    plan.width += width;
    plan.top_field = std::max(plan.top_field, part.field_no);
    plan.parts.push_back(part);
  }
  plan.packs = true;
  return plan;
}

namespace {

bool PackPlanned(const KeyPlan& plan, const std::vector<Value>& buffer, std::vector<uint8_t>* key,
                 const uint8_t* row, const uint8_t* kept) {
  if (!plan.packs || plan.top_field > buffer.size()) {
    key->clear();
    return false;
  }
  key->resize(plan.width);  // a key of the same set again keeps its room
  Room out(key->data());
  for (const KeyPart& part : plan.parts) {
    const bool stored = kept != nullptr && part.in_layout && kept[part.field_no - 1];
    if (!(stored ? PutStoredPart(out, part.slot, row)
                 : PutKeyPart(out, part.slot, buffer[part.field_no - 1]))) {
      key->clear();
      return false;
    }
  }
  return true;
}

}  // namespace

bool PackKey(const DDFFmt& ddf, uint32_t keyNo, const std::vector<Value>& buffer,
             std::vector<uint8_t>* key, const RecordLayout* layout, const uint8_t* row,
             const uint8_t* kept) {
  if (layout != nullptr && keyNo >= 1 && keyNo <= layout->keys.size()) {
    return PackPlanned(layout->keys[keyNo - 1], buffer, key, row, kept);
  }
  return PackPlanned(KeyPlanOf(ddf, layout, keyNo), buffer, key, row, kept);
}

}  // namespace merovane::record
