#include "kestrion/value.h"

#include <charconv>
#include <stdexcept>

#include "platform/os/utf.h"

namespace Kestrion {
namespace {

template <typename... Ts>
struct Visitor : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
Visitor(Ts...) -> Visitor<Ts...>;

// printf's %.<digits>g as the C locale writes it.
std::u16string Printed(double value, int digits) {
  char text[40];
  const char* end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
  return platform::os::Utf8ToUtf16(std::string_view(text, static_cast<size_t>(end - text)));
}

}  // namespace

bool Value::IsNumber() const {
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        return (std::is_arithmetic_v<T> && !std::is_same_v<T, bool> &&
                !std::is_same_v<T, char16_t>) ||
               std::is_same_v<T, Decimal>;
      },
      value_);
}

Decimal Value::ToDecimal() const {
  return std::visit(Visitor{
                        [](const Decimal& v) { return v; },
                        [](double v) { return Decimal::FromDouble(v); },
                        [](float v) { return Decimal::FromFloat(v); },
                        [](const auto& v) -> Decimal {
                          using T = std::decay_t<decltype(v)>;
                          if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                        !std::is_same_v<T, char16_t>) {
                            if constexpr (std::is_signed_v<T>)
                              return Decimal(static_cast<int64_t>(v));
                            else
                              return Decimal(static_cast<uint64_t>(v));
                          } else {
                            throw std::invalid_argument("the value is not a number");
                          }
                        },
                    },
                    value_);
}

std::u16string Value::ToText() const {
  return std::visit(Visitor{
                        [](std::monostate) { return std::u16string(); },
                        [](const std::u16string& v) { return v; },
                        [](const Decimal& v) { return v.ToU16String(); },
                        [](const DateTime& v) { return platform::os::Utf8ToUtf16(v.ToString()); },
                        [](const Period& v) { return v.ToU16String(); },
                        [](const ByteArray& v) {
                          std::u16string text;
                          static constexpr char16_t kHex[] = u"0123456789ABCDEF";
                          for (const uint8_t byte : v) {
                            if (!text.empty()) text.push_back(u'-');
                            text.push_back(kHex[byte >> 4]);
                            text.push_back(kHex[byte & 15]);
                          }
                          return text;
                        },
                        [](bool v) { return std::u16string(v ? u"True" : u"False"); },
                        [](char16_t v) { return std::u16string(1, v); },
                        // With a point whatever the process's locale.
                        [](double v) { return Printed(v, 15); },
                        [](float v) { return Printed(static_cast<double>(v), 7); },
                        [](const auto& v) { return platform::os::Utf8ToUtf16(std::to_string(v)); },
                    },
                    value_);
}

}  // namespace Kestrion
