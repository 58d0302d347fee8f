/*
 * Turns a definition's fields and key sets into the names, field descriptions and index
 * expressions that the engine creates a table from. For a key, each part's name comes from the
 * caller's callback, is bracketed where needed and joined to the rest, while the byte total is
 * kept for the limit check. No state is held between calls, so the functions can be used in any
 * order.
 */
#include "storage/table/engine_layout.h"

#include "platform/os/codepage.h"
#include "storage/table/codebase_tb.h"

namespace merovane::engine_layout {

// The length comes from ulColIDLen, so ColID needs no terminator; a null one gives an empty name.
std::string FieldName(const DDFFIELD& field) {
  if (field.ColID == nullptr) return {};
  return platform::os::cp950::ToNarrow(std::u16string_view(field.ColID, field.ulColIDLen));
}

bool FieldKind(const DDFFIELD& field, platform::xbase::FIELD4INFO* info) {
  // Kept in 32 bits because ActLen 40000 makes 80000 bytes, which would wrap to 14464 in the
  // 16-bit length; it is capped at 65535 instead.
  uint32_t width = 0;
  info->dec = 0;
  switch (field.ModeType) {
    case kModeText:
      info->type = 'Z';
      width = 2 * field.ActLen;
      break;
    case kModePeriod:
    case kModeBinary:
      info->type = 'Z';
      width = 2 * field.StorLen;
      break;
    case kModeDate:
      info->type = 'C';
      width = field.TxtLen + field.BackDec;
      break;
    case kModeNumeric17:
    case kModeNumeric:
    case kModeNumeric19:
      info->type = 'N';
      width = field.ActLen;
      info->dec = static_cast<uint16_t>(field.BackDec);
      break;
    default: return false;
  }
  // A width the engine cannot hold is refused by the create itself.
  info->len = static_cast<uint16_t>(width > 0xFFFF ? 0xFFFF : width);
  return true;
}

// Works byte by byte: A]B becomes [A]]B], 1ST becomes [1ST] and an empty name becomes [].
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

uint32_t KeyPartBytes(uint32_t mode_type, uint32_t cont_len) {
  return IsNumericMode(mode_type) || mode_type == kModeDate ? cont_len : 2 * cont_len;
}

bool KeyExpression(const DDFKEYSET& key_set,
                   const std::function<std::string(const DDFKEYSETINFO&)>& name_of,
                   std::string* expression) {
  std::string text;
  uint32_t bytes = 0;
  for (uint32_t i = 0; i < key_set.ulFieldNum; ++i) {
    const DDFKEYSETINFO& part = key_set.pKeyInfo[i];
    const DDFFIELD* field = part.pField;
    // A part on a field the definition lacks cannot be indexed.
    if (field == nullptr) return false;
    if (!text.empty()) text += '+';
    const std::string name = ExpressionName(name_of(part));
    if (IsNumericMode(field->ModeType)) {
      // TxtLen 8 with 2 decimals gives 12, without decimals 9. Seek keys are padded to ActLen, so
      // ActLen must equal this width for them to match the index.
      const uint32_t width = field->TxtLen + 1 + (field->BackDec > 0 ? 1 : 0) + field->BackDec;
      text += "STRZERO(" + name + "," + std::to_string(width) + "," +
              std::to_string(field->BackDec) + ")";
    } else {
      text += name;
    }
    bytes += KeyPartBytes(field->ModeType, part.ContLen);
  }
  // Checked before the output is assigned, so a refused key leaves *expression unchanged.
  if (bytes > kMaxKeyBytes) return false;
  *expression = std::move(text);
  return true;
}

}  // namespace merovane::engine_layout
