// The value formatters on stored and typed texts: the first bytes choose a formatter and its
// settings (field mode, display form, digit counts, masks, the size of the output), the rest is
// the text. Every output buffer is exactly the size the formatter is told, so a write past it
// is caught; every formatter must stay inside its buffers and end its texts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/format/date_format.h"
#include "foundation/format/date_mask.h"
#include "foundation/format/display_cut.h"
#include "foundation/format/field_format.h"
#include "foundation/format/numeric.h"

namespace {

using namespace merovane;

// Draws one mask in a fixed order, so adding or moving a draw changes how existing inputs decode.
DATEFORMAT TakeMask(FuzzedDataProvider& in) {
  DATEFORMAT mask{};
  // NUL is among the separators, so a formatter may meet a mask whose separator would end a text.
  mask.separator = in.PickValueInArray({'/', '-', '.', ' ', '\0'});
  // The explicit uint8_t keeps the list from deducing as int. Orders are 0 to 8, with 255 as an
  // extreme value.
  mask.order = in.PickValueInArray<uint8_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, 255});
  mask.year_form = in.ConsumeIntegralInRange<uint8_t>(0, 2);
  mask.month_form = in.ConsumeIntegralInRange<uint8_t>(0, 3);
  mask.day_form = in.ConsumeIntegralInRange<uint8_t>(0, 1);
  mask.week_pad = in.ConsumeBool();
  mask.day_of_year_pad = in.ConsumeBool();
  return mask;
}

// A heap copy of exactly the text and its terminator, so that a read past it is caught.
struct Text {
  // The size counts the terminator, and NULs inside the text are copied too, so bytes.size() can
  // exceed strlen() + 1.
  explicit Text(const std::string& text) : bytes(text.c_str(), text.c_str() + text.size() + 1) {}
  char* get() { return bytes.data(); }
  std::vector<char> bytes;
};

// Aborts when a formatter reported success but left no NUL anywhere in the buffer. After a failure
// the contents are not judged.
void Terminated(const std::vector<char>& buffer, bool ok) {
  if (ok && !buffer.empty() && std::memchr(buffer.data(), '\0', buffer.size()) == nullptr)
    std::abort();
}

}  // namespace

// FuzzedDataProvider takes integers and flags from the end of the data and strings from the front.
// Once the data runs out, a range gives its minimum, so an empty input runs case 0 with mode -1, a
// one-byte buffer and no mask.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // The upper bound must match the last case label. A final byte of 45 gives 45 % 40 = 5, the
  // MaskACMode case; changing the bound remaps saved inputs.
  const int choice = in.ConsumeIntegralInRange(0, 39);
  const int32_t mode = in.ConsumeIntegralInRange(-1, 15);
  const int32_t form = in.ConsumeIntegralInRange(-1, 40);
  const int32_t date_type = in.ConsumeIntegralInRange(-1, 8);
  const int32_t number_type = in.ConsumeIntegralInRange(0, 3);
  const int32_t front = in.ConsumeIntegralInRange(0, 40);
  const int32_t back = in.ConsumeIntegralInRange(0, 20);
  // At least 1, so there is always room for a terminator.
  const int32_t buffer_size = in.ConsumeIntegralInRange(1, 300);
  const DATEFORMAT date_mask = TakeMask(in);
  // Drawn even when with_input_mask turns out false, so that flag never shifts the bytes that
  // later draws see.
  const DATEFORMAT input_mask = TakeMask(in);
  const bool with_input_mask = in.ConsumeBool();
  const std::string mask_text = in.ConsumeRandomLengthString(40);
  const bool with_mask = in.ConsumeBool();
  // Takes everything left, so any new draw has to come before it.
  Text source(in.ConsumeRemainingBytesAsString());
  Text mask(mask_text);
  const char* m = with_mask ? mask.get() : nullptr;
  // Starts zeroed, so a call that succeeds without touching it still passes the final check.
  std::vector<char> out(static_cast<size_t>(buffer_size));
  char* b = out.data();
  const char* s = source.get();
  bool ok = false;
  uint16_t f16 = 0, b16 = 0;

  switch (choice) {
    case 0:
      ok = TranFilter(s, mode, form, date_type, number_type, b, buffer_size, front, back, m,
                      &date_mask, with_input_mask ? &input_mask : nullptr);
      break;
    case 1:
      ok = FilterOutput(s, mode, form, date_type, number_type, b, buffer_size, front, back, m,
                        &date_mask, with_input_mask ? &input_mask : nullptr);
      break;
    case 2: {
      uint8_t guessed = 0;
      // The shift turns -1 to 8 into 0 to 9, which fits the unsigned argument.
      ok = Filter(b, buffer_size, &guessed, static_cast<uint8_t>(date_type + 1), s);
      break;
    }
    case 3: ok = TranOptionMode(s, b, buffer_size, number_type, m); break;
    case 4: ok = TranAccount(s, b, buffer_size, m, form); break;
    // Without a mask the call is skipped and ok stays false.
    case 5: ok = m != nullptr && MaskACMode(s, m, b, buffer_size); break;
    case 6: (void)GetMaskLen(m); break;
    case 7:
      // The call is made only with at least 9 bytes of output; smaller sizes do nothing.
      if (buffer_size >= 9) ok = MaskDateConverter(s, b, buffer_size, number_type, &date_mask, '1');
      break;
    case 8:
      (void)MaskGetToken(source.get(), b, buffer_size, mask_text.empty() ? '/' : mask_text[0]);
      break;
    case 9: (void)IsNumeric(s); break;
    // This and the next two cases work on source in place, whose exact allocation is what bounds
    // them; out stays zeroed.
    case 10: ok = Normalize(source.get()); break;
    case 11: ok = CutFrontZero(source.get()); break;
    case 12: ok = CutBackZero(source.get()); break;
    // Modes -1 and 0 become 1 here and in the other number cases, leaving 1 to 15.
    case 13: ok = DecimalPlaces(s, mode < 1 ? 1 : mode, b, buffer_size, front, back); break;
    case 14: ok = Separator(b, buffer_size, mode < 1 ? 1 : mode, s, front, back); break;
    case 15: ok = HaveSeparator(b, buffer_size, s); break;
    case 16: ok = IsCurrency(s, mode < 1 ? 1 : mode, b, buffer_size, front, back); break;
    case 17:
      ok = AddCurrencySign(b, m != nullptr ? m : "$", buffer_size, mode < 1 ? 1 : mode, s, front,
                           back);
      break;
    case 18: ok = TranPercentage(s, mode < 1 ? 1 : mode, b, buffer_size, front, back); break;
    case 19: {
      const int32_t text_size = static_cast<int32_t>(source.bytes.size());
      // The size includes the terminator. The bit mask keeps the last argument within 0 to 3, with
      // form -1 giving 3.
      ok = ChangeNumMode(source.get(), text_size, number_type, form & 3);
      break;
    }
    case 20: (void)GetDecimal(s, &f16, &b16); break;
    case 21: ok = LegalNum(b, s, buffer_size) != 0; break;
    case 22: ok = RoundFloat(source.get(), front, static_cast<int32_t>(source.bytes.size())); break;
    case 23: ok = LongToShort(b, buffer_size, front, back, s); break;
    case 24: ok = ShortToLong(b, s, buffer_size); break;
    case 25: ok = TruncateL(b, s, front, buffer_size); break;
    case 26: ok = TruncateS(b, s, front, buffer_size); break;
    case 27: (void)NumLength(s, static_cast<uint8_t>(number_type)); break;
    case 28: ok = CutDate(s, b, buffer_size, form, date_type); break;
    case 29: ok = CutTime(s, b, buffer_size, form); break;
    case 30: ok = CutDateTime(s, b, buffer_size); break;
    case 31: ok = CutPeriod(s, b, buffer_size, date_type); break;
    case 32: ok = CutOnlyYear(s, b, buffer_size, number_type); break;
    case 33: ok = CutPercentage(s, b, buffer_size); break;
    case 34: ok = CutCurrency(s, b, buffer_size); break;
    case 35: ok = CutSeparator(s, b, buffer_size); break;
    case 36: ok = CutAccount(s, b, buffer_size, m, form); break;
    case 37: ok = m != nullptr && OutAC_Mask(s, b, buffer_size, m); break;
    case 38:
      (void)CheckDateToken(s);
      (void)DateCheckYMD(s);
      break;
    case 39: {
      bool wild = false;
      // The four checks share these arrays and the flag without a reset, so each sees what the one
      // before left. The years run from 2000 to 2040.
      char month[3] = {}, day[3] = {};
      (void)MaskCheckQuarter(s, month, day, number_type, &wild);
      (void)MaskCheckHalf(s, month, day, number_type, &wild);
      (void)MaskCheckWeek(2000 + front, s, month, day, number_type, &wild);
      (void)MaskCheckDate(2000 + front, s, month, day, &wild);
      break;
    }
  }
  // Cases that discard their result leave ok false and pass through unchecked.
  Terminated(out, ok);
  return 0;
}
