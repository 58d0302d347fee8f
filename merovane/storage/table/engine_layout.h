// The engine field and the index key that a definition's fields and key sets make. The table
// object builds its create-time descriptions from these, and so does the catalogue's copy of
// those builders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/xbase/engine.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane::engine_layout {

// A column name longer than this, in characters or in bytes once narrowed, makes no field.
inline constexpr uint32_t kMaxFieldName = 255;

// The field's column name in code page 950, the engine's names.
std::string FieldName(const DDFFIELD& field);

// The engine kind, width in bytes and decimals of a definition field, into the description
// (its name is left alone): text 'Z' of 2 x ActLen, period and binary 'Z' of 2 x StorLen,
// date 'C' of TxtLen + BackDec, numbers 'N' of ActLen with BackDec decimals. False for any
// other ModeType, also one with the encrypted bit.
bool FieldKind(const DDFFIELD& field, platform::xbase::FIELD4INFO* info);

// A name as a key expression writes it: a plain name (a letter, then letters, digits and '_')
// as it is, any other in brackets with ']' doubled.
std::string ExpressionName(std::string_view name);

// The bytes that a key part of `cont_len` takes in the index: a number's and a date's are
// ContLen, any other's 2 x ContLen.
uint32_t KeyPartBytes(uint32_t mode_type, uint32_t cont_len);

// The key expression of a key set, its parts joined by '+': a numeric part as
// STRZERO(name,TxtLen + 1 (+ 1 with decimals) + BackDec,BackDec), any other by its name, each
// named by `name_of`. False when a part names no field or the key takes more than
// kMaxKeyBytes of codebase_tb.h (numbers and dates count ContLen bytes, the rest
// 2 x ContLen).
bool KeyExpression(const DDFKEYSET& key_set,
                   const std::function<std::string(const DDFKEYSETINFO&)>& name_of,
                   std::string* expression);

}  // namespace merovane::engine_layout
