// Value: one field value as the host passes it, in any of the kinds a host may hold.
//
// A Value is built from plain literals: Value(5), Value(u"帳本"), Value(Decimal::Parse("1.5")).
// An empty Value (no value) is what the host passes for "none".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "kestrion/date_time.h"
#include "kestrion/decimal.h"
#include "kestrion/export.h"
#include "kestrion/period.h"

namespace Kestrion {

using ByteArray = std::vector<uint8_t>;

class KESTRION_EXPORT Value {
 public:
  using Variant = std::variant<std::monostate, std::u16string, Decimal, DateTime, Period, ByteArray,
                               bool, char16_t, int8_t, uint8_t, int16_t, uint16_t, int32_t,
                               uint32_t, int64_t, uint64_t, float, double>;

  Value() = default;
  template <typename T,
            typename = std::enable_if_t<std::is_constructible_v<Variant, T&&> &&
                                        !std::is_same_v<std::decay_t<T>, Value> &&
                                        !std::is_convertible_v<T&&, std::u16string_view> &&
                                        !std::is_same_v<std::decay_t<T>, long long> &&
                                        !std::is_same_v<std::decay_t<T>, unsigned long long>>>
  Value(T&& value) : value_(std::forward<T>(value)) {}             // NOLINT: plain literals convert
  Value(long long value) : value_(static_cast<int64_t>(value)) {}  // NOLINT
  Value(unsigned long long value) : value_(static_cast<uint64_t>(value)) {}  // NOLINT
  Value(const char16_t* text) : value_(std::u16string(text)) {}              // NOLINT
  Value(std::u16string_view text) : value_(std::u16string(text)) {}          // NOLINT
  Value(const std::u16string& text) : value_(text) {}                        // NOLINT
  Value(std::u16string&& text) : value_(std::move(text)) {}                  // NOLINT

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
  template <typename T>
  bool Is() const {
    return std::holds_alternative<T>(value_);
  }
  // The value when it is a T, else null.
  template <typename T>
  const T* Get() const {
    return std::get_if<T>(&value_);
  }
  const Variant& variant() const { return value_; }
  // For filling a value in place: assigning a text of the same kind reuses its storage.
  Variant& variant() { return value_; }

  // True for the integer kinds, float, double and Decimal.
  bool IsNumber() const;
  // A number as a Decimal (TypeConverter.NumericToDecimal); throws std::invalid_argument for
  // anything else, std::overflow_error for a double beyond the range.
  Decimal ToDecimal() const;
  // The host's text form of the value ("" when empty).
  std::u16string ToText() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  Variant value_;
};

}  // namespace Kestrion
