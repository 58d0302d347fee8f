// The three dispatchers of the field value formatter, the option letters and the account mask.
#include "foundation/format/field_format.h"

#include <string>
#include <string_view>

#include "foundation/format/date_display.h"
#include "foundation/format/date_mask.h"
#include "foundation/format/display_cut.h"
#include "foundation/format/mask_lookup.h"
#include "foundation/format/numeric.h"
#include "foundation/format/numeric_internal.h"
#include "foundation/format/text_buffer.h"
#include "platform/os/codepage.h"

namespace merovane {
namespace {

using format_internal::Store;
using platform::os::cp950::CharacterLength;

namespace Mode {
// These numbers are shared with the callers: they come in as the `mode` of TranFilter and
// FilterOutput and go out through the `mode` pointer of Filter. Filter can report kExponent, but
// both dispatchers answer false for it.
constexpr int32_t kText = 1, kNumber = 2, kExponent = 3, kSeparated = 4, kCurrency = 5, kDate = 6,
                  kTime = 7, kPercent = 8, kPeriod = 9, kYesNo = 10, kYesNoBlank = 11,
                  kAccount = 12, kYear = 13, kDateTime = 14;
}  // namespace Mode

// The display forms above these are date masks.
constexpr int32_t kLastDateForm = 25;
// The work copy of a value has this much room beyond the value for the forms that grow it.
constexpr size_t kSpare = 50;

// A value copied with room to grow in place.
struct WorkCopy {
  // The added bytes are zeros, so the value stays terminated. From here on text.size() is the room
  // and not the length of the value: a value of 6 bytes has size() 57 and length() 6. Code that
  // needs the value alone must go through c_str().
  explicit WorkCopy(const char* source) : text(source) { text.resize(text.size() + kSpare + 1); }
  char* data() { return text.data(); }
  int32_t size() const { return static_cast<int32_t>(text.size()); }
  size_t length() const { return std::char_traits<char>::length(text.c_str()); }
  std::string text;
};

// Masks are not checked here, because a null one has a meaning of its own in several modes: the
// default account mask, or the plain yes and no letters.
bool ValidCall(const char* source, char* buffer, int32_t buffer_size, int32_t mode,
               int32_t display_form) {
  return source && buffer && buffer_size > 0 && mode > 0 && display_form > 0;
}

// Years are written as years for date types 1 and 2 and as era years for 3 and 4.
int32_t YearFormOf(int32_t date_type) {
  // Any other date type gives 0, a year form that CutOnlyYear turns down.
  return date_type == 1 || date_type == 2 ? 1 : date_type == 3 || date_type == 4 ? 2 : 0;
}

// At most `limit` bytes of code page 950 text, never ending inside a two-byte character.
size_t CutLength(std::string_view text, size_t limit) {
  // The walk starts at the front because a trail byte can have the value of a lead byte, so a
  // position in the middle does not tell which of the two it holds. With a one-byte character
  // followed by a two-byte one, a limit of 2 gives 1.
  size_t end = 0;
  while (end < text.size()) {
    const size_t next =
        end + (platform::os::cp950::IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > limit) break;
    end = next;
  }
  // A text that ends in a lone lead byte can take `end` one past its size.
  return std::min(end, text.size());
}

bool ShowText(const std::string& value, int32_t display_form, char* buffer, int32_t buffer_size,
              int32_t longest) {
  std::string text = value;
  // A limit of 0 means no limit, and so does a negative one, which becomes a huge size_t.
  if (longest != 0 && static_cast<size_t>(longest) < value.size()) {
    // The buffer must have room for the full limit and its terminator, even when the cut comes out
    // a byte shorter at a two-byte character: a limit of 5 needs a buffer of at least 6.
    if (buffer_size <= longest) return false;
    text = value.substr(0, CutLength(value, static_cast<size_t>(longest)));
  }
  format_internal::ChangeCase(text, display_form);
  return Store(buffer, buffer_size, text);
}

// The stages rewrite the copy in place: first the separators or the currency sign are dealt with,
// then the sign style, and only what then counts as a plain number is laid out with its digits.
// The results of the first stage are not tested; IsNumeric below decides on what they leave.
bool ShowNumber(WorkCopy& copy, int32_t mode, int32_t display_form, int32_t number_type,
                char* buffer, int32_t buffer_size, int32_t front, int32_t back) {
  if (mode == Mode::kSeparated) {
    HaveSeparator(copy.data(), copy.size(), copy.data());
  } else if (mode == Mode::kCurrency) {
    IsCurrency(copy.text.c_str(), display_form, copy.data(), copy.size(), front, back);
  }
  if (!ChangeNumMode(copy.data(), copy.size(), display_form, number_type)) return false;
  // This has to come before the numeric test, since the blank stands for a value that is shown
  // without digits.
  if (number_type == 2 && copy.text[0] == ' ') return Store(buffer, buffer_size, " ");
  // Taken through c_str() to leave the spare zero bytes of the copy behind.
  const std::string number(copy.text.c_str());
  if (IsNumeric(number.c_str()) != 1) return false;
  switch (mode) {
    case Mode::kNumber:
      return DecimalPlaces(number.c_str(), display_form, buffer, buffer_size, front, back);
    case Mode::kSeparated:
      return Separator(buffer, buffer_size, display_form, number.c_str(), front, back);
    // Only currency is left here, as TranFilter sends no other mode than these three.
    default:
      return AddCurrencySign(buffer, "$", buffer_size, display_form, number.c_str(), front, back);
  }
}

// A stored YYYYMMDD date goes straight to the display mask. Any other text is first read by a
// mask, brought to the stored form with the mask that was found, and then shown like a stored
// date.
bool ShowMaskedDate(const char* source, char* buffer, int32_t buffer_size,
                    const DATEFORMAT* date_mask, const DATEFORMAT* input_date_mask) {
  if (!date_mask) return false;
  if (DateCheckYMD(source)) return YMDConvertMaskDate(source, buffer, buffer_size, date_mask, -1);
  DATEFORMAT found{};
  // Without an input mask the text is expected in the layout of the display mask itself.
  if (!GetMaskingByMaskingDate(source, &found, input_date_mask ? input_date_mask : date_mask)) {
    return false;
  }
  char date[16];
  // The order matters: `date` holds nothing until MaskDateConverter has succeeded, and && keeps
  // the second call from reading it otherwise.
  return MaskDateConverter(source, date, sizeof date, SaveType::kWildcards, &found, '0') &&
         YMDConvertMaskDate(date, buffer, buffer_size, date_mask, -1);
}

bool ShowPercent(WorkCopy& copy, int32_t display_form, char* buffer, int32_t buffer_size,
                 int32_t front, int32_t back) {
  std::string number(format_internal::Trimmed(copy.text.c_str()));
  // An empty or blank value is shown as zero percent.
  if (number.empty()) number = "0";
  return numeric_internal::CutBack(number) &&
         TranPercentage(number.c_str(), display_form, buffer, buffer_size, front, back);
}

}  // namespace

// Turns a stored value into its display text; FilterOutput goes the other way. Some parameters
// change their meaning with the mode: `front_digits` is the longest length for a text, and `mask`
// holds the allowed letters for the yes/no modes and the literals for an account.
bool TranFilter(const char* source, int32_t mode, int32_t display_form, int32_t date_type,
                int32_t number_type, char* buffer, int32_t buffer_size, int32_t front_digits,
                int32_t back_digits, const char* mask, const DATEFORMAT* date_mask,
                const DATEFORMAT* input_date_mask) {
  if (!ValidCall(source, buffer, buffer_size, mode, display_form)) return false;
  WorkCopy copy(source);
  // Measured on the copy up to its first zero byte, so the spare room does not count in the length
  // tests below.
  const size_t length = copy.length();
  switch (mode) {
    case Mode::kText: return ShowText(source, display_form, buffer, buffer_size, front_digits);
    case Mode::kNumber:
    case Mode::kSeparated:
    case Mode::kCurrency:
      return ShowNumber(copy, mode, display_form, number_type, buffer, buffer_size, front_digits,
                        back_digits);
    case Mode::kDate:
      if (display_form <= kLastDateForm) {
        return TranDate(source, buffer, buffer_size, display_form, date_type);
      }
      return ShowMaskedDate(source, buffer, buffer_size, date_mask, input_date_mask);
    case Mode::kTime: return TranTime(source, buffer, buffer_size, display_form);
    case Mode::kPercent:
      return ShowPercent(copy, display_form, buffer, buffer_size, front_digits, back_digits);
    case Mode::kPeriod:
      return (length == 6 || length == 7) && TranPeriod(source, buffer, buffer_size, date_type);
    case Mode::kYesNo:
    case Mode::kYesNoBlank:
      return TranOptionMode(source, buffer, buffer_size, mode == Mode::kYesNo ? 1 : 2, mask);
    case Mode::kAccount: return TranAccount(source, buffer, buffer_size, mask, display_form);
    case Mode::kYear: return TranOnlyYear(source, buffer, buffer_size, YearFormOf(date_type));
    case Mode::kDateTime:
      // From YYYYMMDD, 8 digits, to YYYYMMDDHHMMSSfff, 17 digits.
      return length >= 8 && length <= 17 && TranDateTime(source, buffer, buffer_size);
    default: return false;  // the exponent mode, and modes that do not exist
  }
}

// Turns a display text back into the stored value, mostly through the Cut functions. Texts, option
// letters and plain numbers are stored as they came, with no check of their contents.
bool FilterOutput(const char* source, int32_t mode, int32_t display_form, int32_t date_type,
                  int32_t number_type, char* buffer, int32_t buffer_size, int32_t front_digits,
                  int32_t back_digits, const char* mask, const DATEFORMAT* date_mask,
                  const DATEFORMAT* input_date_mask) {
  if (!ValidCall(source, buffer, buffer_size, mode, display_form)) return false;
  // The zero that number type 2 shows as a blank; a number typed after a blank is no blank.
  const bool blank_number =
      number_type == 2 && source[0] == ' ' &&
      std::string_view(source).find_first_not_of(' ') == std::string_view::npos;
  switch (mode) {
    case Mode::kText:
    case Mode::kYesNo:
    case Mode::kYesNoBlank: return Store(buffer, buffer_size, source);
    case Mode::kNumber:
    case Mode::kSeparated:
    case Mode::kCurrency:
      // Must come before the mode is looked at, or the blanks would be stored as the number. The
      // zero is written with the field's own digit counts.
      if (blank_number) {
        return DecimalPlaces("0", display_form, buffer, buffer_size, front_digits, back_digits);
      }
      if (mode == Mode::kSeparated) return CutSeparator(source, buffer, buffer_size);
      if (mode == Mode::kCurrency) return CutCurrency(source, buffer, buffer_size);
      return Store(buffer, buffer_size, source);
    case Mode::kDate:
      if (display_form <= kLastDateForm) {
        return CutDate(source, buffer, buffer_size, display_form, date_type);
      }
      return date_mask &&
             MaskDateConverter(source, buffer, buffer_size, SaveType::kWildcards, date_mask, '0');
    case Mode::kTime: return CutTime(source, buffer, buffer_size, display_form);
    case Mode::kPercent: return CutPercentage(source, buffer, buffer_size);
    case Mode::kPeriod: return CutPeriod(source, buffer, buffer_size, date_type);
    case Mode::kAccount: return CutAccount(source, buffer, buffer_size, mask, display_form);
    case Mode::kYear: return CutOnlyYear(source, buffer, buffer_size, YearFormOf(date_type));
    case Mode::kDateTime: return CutDateTime(source, buffer, buffer_size);
    default: return false;
  }
}

// Finds out what kind of value was typed and stores it in plain form. The first test that matches
// wins, so their order is part of the result: a text that counts as a number never reaches the
// date test. `mode` is written only on success.
bool Filter(char* buffer, int32_t buffer_size, uint8_t* mode, uint8_t date_type, const char* text) {
  if (!buffer || buffer_size <= 0 || !mode || !text) return false;
  const std::string_view typed(text);
  const auto found = [&](int32_t kind) {
    *mode = static_cast<uint8_t>(kind);
    return true;
  };
  // A leading apostrophe forces text: '123 is stored as the text 123 and not as a number.
  if (!typed.empty() && typed[0] == '\'' && Store(buffer, buffer_size, typed.substr(1))) {
    return found(Mode::kText);
  }
  // The number, percent, currency and separator tests use this tidied copy. The date and time
  // tests at the end read the text as it was typed.
  std::string copy(typed);
  numeric_internal::FoldSigns(copy);
  numeric_internal::CutFront(copy);
  numeric_internal::CutBack(copy);
  switch (IsNumeric(copy.c_str())) {
    case 1: return Store(buffer, buffer_size, copy) && found(Mode::kNumber);
    case 2: return LegalNum(buffer, copy.c_str(), buffer_size) == 2 && found(Mode::kExponent);
    default: break;
  }
  // A percent is a number before its sign; "about 12%" is none.
  if (!copy.empty() && copy.back() == '%' &&
      IsNumeric(copy.substr(0, copy.size() - 1).c_str()) == 1) {
    return Store(buffer, buffer_size, std::string_view(copy).substr(0, copy.size() - 1)) &&
           found(Mode::kPercent);
  }
  // A currency text is one with a '$' after its sign; it keeps the digits it was typed with.
  const size_t sign = !copy.empty() && (copy[0] == '-' || copy[0] == '+') ? 1 : 0;
  if (sign < copy.size() && copy[sign] == '$') {
    // GetDecimal needs the number without its '$' and separators to count the digits, so
    // "-$1,234.50" is first reduced to "-1,234.50". IsCurrency is then given the text that still
    // has its sign.
    std::string plain = copy.substr(0, sign) + copy.substr(sign + 1);
    char unseparated[64];
    if (HaveSeparator(unseparated, sizeof unseparated, plain.c_str())) plain = unseparated;
    uint16_t front = 0, back = 0;
    if (GetDecimal(plain.c_str(), &front, &back) &&
        IsCurrency(copy.c_str(), Mode::kText, buffer, buffer_size, front, back)) {
      return found(Mode::kCurrency);
    }
  }
  if (HaveSeparator(buffer, buffer_size, copy.c_str())) return found(Mode::kSeparated);
  if (CheckDateToNum(buffer, buffer_size, date_type, text)) return found(Mode::kDate);
  if (CheckTime(buffer, text, buffer_size)) return found(Mode::kTime);
  return false;
}

// The value must be exactly one character. When `letters` is given it replaces `kind` altogether:
// even Y and N pass only if listed, and an empty list accepts nothing. Case is ignored in the
// comparison and the result is upper case.
bool TranOptionMode(const char* source, char* buffer, int32_t buffer_size, int32_t kind,
                    const char* letters) {
  if (!source || std::char_traits<char>::length(source) != 1) return false;
  const char value = source[0];
  const char upper = AsciiUpper(value);
  if (letters) {
    for (const char* letter = letters; *letter; ++letter) {
      if (AsciiUpper(*letter) == upper) {
        return Store(buffer, buffer_size, std::string(1, upper));
      }
    }
    return false;
  }
  if (kind != 1 && kind != 2) return false;
  if (upper == 'Y' || upper == 'N') return Store(buffer, buffer_size, std::string(1, upper));
  // Only kind 2, which TranFilter passes for kYesNoBlank, takes a blank as an answer.
  return kind == 2 && value == ' ' && Store(buffer, buffer_size, " ");
}

// Counts bytes and not characters, so a two-byte literal adds 2; "xx-xx" gives 1. MaskACMode adds
// the result to the length of a value and OutAC_Mask subtracts it from the length of a shown text,
// both to check the buffer.
int32_t GetMaskLen(const char* mask) {
  const std::string_view m = format_internal::View(mask);
  int32_t literals = 0;
  for (size_t i = 0; i < m.size(); i += CharacterLength(m, i)) {
    if (!format_internal::IsAccountPlaceholder(m, i)) {
      literals += static_cast<int32_t>(CharacterLength(m, i));
    }
  }
  return literals;
}

// Puts the literals of the mask between the characters of the value: "12345" under "xx-xx-xx"
// gives "12-34-5". OutAC_Mask is the reverse.
bool MaskACMode(const char* source, const char* mask, char* buffer, int32_t buffer_size) {
  if (!source || !mask || !buffer || buffer_size <= 0) return false;
  const std::string_view value(source);
  // An empty value stays empty, so that a mask starting with a literal does not show that literal
  // alone.
  if (value.empty()) return Store(buffer, buffer_size, "");
  // Room is asked for every literal, even those a short value never reaches: "1234" under
  // "xx-xx-xx" needs a buffer of 7, though "12-34" would fit in 6.
  if (buffer_size <= static_cast<int64_t>(value.size()) + GetMaskLen(mask)) return false;
  // Mask and value are walked a character at a time, so that neither a two-byte character of
  // the value nor a two-byte literal is ever cut in two.
  const std::string_view m(mask);
  std::string text;
  size_t next = 0;
  size_t literal_last = 0;  // the bytes of the literal written last, 0 after a value character
  for (size_t i = 0; i < m.size(); i += CharacterLength(m, i)) {
    if (!format_internal::IsAccountPlaceholder(m, i)) {
      literal_last = CharacterLength(m, i);
      text += m.substr(i, literal_last);
      continue;
    }
    // Tested only at a placeholder, so a literal that closes the mask stays: "12" under "xx-"
    // gives "12-", but under "xx-xx" it gives "12".
    if (next == value.size()) {
      // The value ran out: a literal written just before is dropped again.
      text.resize(text.size() - literal_last);
      break;
    }
    const size_t bytes = CharacterLength(value, next);
    text += value.substr(next, bytes);
    next += bytes;
    literal_last = 0;
  }
  // A value longer than the mask keeps its remaining characters, without literals: "1234567" under
  // "xx-xx" gives "12-34567".
  text += value.substr(next);
  return Store(buffer, buffer_size, text);
}

bool TranAccount(const char* source, char* buffer, int32_t buffer_size, const char* mask,
                 int32_t display_form) {
  if (!source) return false;
  // Success here also means that `buffer` is not null and holds a terminated text, which the next
  // line relies on.
  if (!MaskACMode(source, mask ? mask : kDefaultAccountMask, buffer, buffer_size)) return false;
  std::string text(buffer);
  // The case is changed on the finished text, so letters among the literals of the mask are
  // changed as well.
  format_internal::ChangeCase(text, display_form);
  return Store(buffer, buffer_size, text);
}

}  // namespace merovane
