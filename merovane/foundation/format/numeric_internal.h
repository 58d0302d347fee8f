// The number rules on std::string, shared by the members of numeric.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::numeric_internal {

int32_t Classify(std::string_view text);  // IsNumeric
bool AllZero(std::string_view text);      // CheckAllZero
void FoldSigns(std::string& text);        // Normalize
bool CutFront(std::string& text);         // CutFrontZero
bool CutBack(std::string& text);          // CutBackZero

// DecimalPlaces without the buffer: the fitted text, or nothing.
std::optional<std::string> Places(std::string_view source, int64_t front, int64_t back);
// `number` with ',' between every three integer digits.
std::string Grouped(std::string_view number);

// LegalNum without the buffer: the kind (0, 1, 2) and the legal text.
int32_t Legal(std::string_view source, std::string* legal);
// A legal plain number in legal exponent form, and back.
std::string PlainToExponent(std::string_view plain);
std::string ExponentToPlain(std::string_view exponent);
bool Round(std::string& text, int32_t precision);

}  // namespace merovane::numeric_internal
