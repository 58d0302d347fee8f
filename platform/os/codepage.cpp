// Code page 950 through two tables built once, on first use, from iconv.
//
// The decoding table has a slot for every two-byte code (126 lead bytes by 157 trail bytes)
// and one for every single byte; the encoding table has a slot for every UTF-16 code unit.
// A slot of 0 means "no character", which is safe because no two-byte code is U+0000 and no
// character encodes as the byte 0 except U+0000 itself.
#include "platform/os/codepage.h"

#include <iconv.h>

#include <array>
#include <cstdint>

namespace platform::os::cp950 {
namespace {

constexpr int kTrailsPerLead = 157;  // 0x40-0x7E and 0xA1-0xFE
constexpr int kLeadCount = 0xFE - 0x81 + 1;

// The index of a trail byte within its row, or -1 when it cannot follow a lead byte.
constexpr int TrailIndex(unsigned char trail) {
  if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
  if (trail >= 0xA1 && trail <= 0xFE) return trail - 0xA1 + 63;
  return -1;
}

constexpr unsigned char TrailByte(int index) {
  return static_cast<unsigned char>(index < 63 ? 0x40 + index : 0xA1 + index - 63);
}

// A user-defined area: rows [first_lead, last_lead], every code of a row in turn, numbered from
// first_char.
struct UserArea {
  unsigned char first_lead, last_lead;
  char16_t first_char;
};
constexpr UserArea kUserAreas[] = {
    {0xFA, 0xFE, 0xE000},
    {0x8E, 0xA0, 0xE311},
    {0x81, 0x8D, 0xEEB8},
};

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of `in`; returns the bytes written, or -1 when iconv refused any of it.
  int Convert(const char* in, size_t in_size, char* out, size_t out_size) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return -1;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(in);
    char* out_ptr = out;
    size_t out_left = out_size;
    if (iconv(cd_, &in_ptr, &in_size, &out_ptr, &out_left) == static_cast<size_t>(-1)) return -1;
    if (iconv(cd_, nullptr, nullptr, &out_ptr, &out_left) == static_cast<size_t>(-1)) return -1;
    return static_cast<int>(out_size - out_left);
  }

 private:
  iconv_t cd_;
};

struct Tables {
  std::array<char16_t, 256> single{};
  std::array<char16_t, kLeadCount * kTrailsPerLead> pair{};
  std::array<uint16_t, 65536> narrow{};  // the code for each UTF-16 code unit

  Tables() {
    Converter cp950("UTF-16LE", "CP950");
    Converter big5("UTF-16LE", "BIG5");
    auto decode = [](Converter& converter, const char* bytes, size_t size) -> char16_t {
      unsigned char out[8];
      if (converter.Convert(bytes, size, reinterpret_cast<char*>(out), sizeof out) != 2) return 0;
      return static_cast<char16_t>(out[0] | out[1] << 8);
    };

    for (int byte = 0; byte < 0x80; ++byte) single[byte] = static_cast<char16_t>(byte);
    for (int byte = 0x80; byte < 0x100; ++byte) {
      if (IsLeadByte(static_cast<unsigned char>(byte))) continue;
      const char bytes[1] = {static_cast<char>(byte)};
      single[byte] = decode(cp950, bytes, 1);
    }
    for (int lead = 0; lead < kLeadCount; ++lead) {
      for (int trail = 0; trail < kTrailsPerLead; ++trail) {
        const char bytes[2] = {static_cast<char>(0x81 + lead), static_cast<char>(TrailByte(trail))};
        char16_t c = decode(cp950, bytes, 2);
        if (c == 0) c = decode(big5, bytes, 2);
        pair[lead * kTrailsPerLead + trail] = c;
      }
    }
    for (const UserArea& area : kUserAreas) {
      char16_t c = area.first_char;
      for (int lead = area.first_lead; lead <= area.last_lead; ++lead) {
        for (int trail = 0; trail < kTrailsPerLead; ++trail, ++c) {
          char16_t& slot = pair[(lead - 0x81) * kTrailsPerLead + trail];
          if (slot == 0) slot = c;
        }
      }
    }

    for (int byte = 1; byte < 0x100; ++byte) {
      if (single[byte] != 0) narrow[single[byte]] = static_cast<uint16_t>(byte);
    }
    // Where two codes decode to one character, the encoder names the one iconv encodes to.
    Converter encoder("CP950", "UTF-16LE");
    for (int lead = 0; lead < kLeadCount; ++lead) {
      for (int trail = 0; trail < kTrailsPerLead; ++trail) {
        const char16_t c = pair[lead * kTrailsPerLead + trail];
        if (c == 0) continue;
        const auto code = static_cast<uint16_t>((0x81 + lead) << 8 | TrailByte(trail));
        uint16_t& slot = narrow[c];
        if (slot == 0) {
          slot = code;
          continue;
        }
        const char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        unsigned char out[4];
        if (encoder.Convert(in, 2, reinterpret_cast<char*>(out), sizeof out) == 2) {
          slot = static_cast<uint16_t>(out[0] << 8 | out[1]);
        }
      }
    }
  }
};

const Tables& GetTables() {
  static const auto* const tables = new Tables();  // Lives as long as the process.
  return *tables;
}

// Decodes the character at text[i], advances i past it, and returns it or 0 when it has none.
char16_t DecodeAt(const Tables& tables, std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (!IsLeadByte(lead)) {
    ++i;
    return lead == 0 ? u'\0' : tables.single[lead];
  }
  if (i + 1 >= text.size()) {
    ++i;
    return 0;
  }
  const int trail = TrailIndex(static_cast<unsigned char>(text[i + 1]));
  // A byte that cannot be a trail byte is left to stand for itself.
  if (trail < 0) {
    ++i;
    return 0;
  }
  i += 2;
  return tables.pair[(lead - 0x81) * kTrailsPerLead + trail];
}

// The code for the character at text[i], advancing i past it: a surrogate pair is one
// character, never convertible. Returns 0 when there is no code (U+0000 gives 0 as well).
uint16_t EncodeAt(const Tables& tables, std::u16string_view text, size_t& i, bool& convertible) {
  const char16_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    ++i;
    convertible = false;
    return 0;
  }
  const uint16_t code = tables.narrow[c];
  convertible = c == 0 || code != 0;
  return code;
}

// Converts `narrow`, handing each code unit to put(c), which returns false to stop.
template <typename Put>
bool Widen(std::string_view narrow, bool* lost, Put put) {
  const Tables& tables = GetTables();
  bool any_lost = false;
  for (size_t i = 0; i < narrow.size();) {
    const bool is_nul = narrow[i] == '\0';
    char16_t c = DecodeAt(tables, narrow, i);
    if (c == 0 && !is_nul) {
      any_lost = true;
      c = u'?';
    }
    if (!put(c)) return false;
  }
  if (lost != nullptr) *lost = any_lost;
  return true;
}

template <typename Put>
bool Narrow(std::u16string_view wide, bool* lost, Put put) {
  const Tables& tables = GetTables();
  bool any_lost = false;
  for (size_t i = 0; i < wide.size();) {
    bool convertible = false;
    const uint16_t code = EncodeAt(tables, wide, i, convertible);
    if (!convertible) {
      any_lost = true;
      if (!put('?')) return false;
    } else if (code > 0xFF) {
      if (!put(static_cast<char>(code >> 8)) || !put(static_cast<char>(code & 0xFF))) return false;
    } else if (!put(static_cast<char>(code))) {
      return false;
    }
  }
  if (lost != nullptr) *lost = any_lost;
  return true;
}

}  // namespace

std::u16string ToWide(std::string_view narrow, bool* lost) {
  std::u16string wide;
  wide.reserve(narrow.size());
  Widen(narrow, lost, [&](char16_t c) {
    wide.push_back(c);
    return true;
  });
  return wide;
}

std::string ToNarrow(std::u16string_view wide, bool* lost) {
  std::string narrow;
  narrow.reserve(wide.size() * 2);
  Narrow(wide, lost, [&](char c) {
    narrow.push_back(c);
    return true;
  });
  return narrow;
}

size_t ToWideInto(std::string_view narrow, std::span<char16_t> out, bool* lost) {
  size_t n = 0;
  const bool fits = Widen(narrow, lost, [&](char16_t c) {
    if (n == out.size()) return false;
    out[n++] = c;
    return true;
  });
  return fits ? n : kTooSmall;
}

size_t ToNarrowInto(std::u16string_view wide, std::span<char> out, bool* lost) {
  size_t n = 0;
  const bool fits = Narrow(wide, lost, [&](char c) {
    if (n == out.size()) return false;
    out[n++] = c;
    return true;
  });
  return fits ? n : kTooSmall;
}

char16_t DecodeNext(std::string_view narrow, size_t* offset) {
  return DecodeAt(GetTables(), narrow, *offset);
}

size_t WideLength(std::string_view narrow) {
  const Tables& tables = GetTables();
  size_t length = 0;
  for (size_t i = 0; i < narrow.size(); ++length) DecodeAt(tables, narrow, i);
  return length;
}

size_t NarrowLength(std::u16string_view wide) {
  const Tables& tables = GetTables();
  size_t length = 0;
  for (size_t i = 0; i < wide.size();) {
    bool convertible = false;
    const uint16_t code = EncodeAt(tables, wide, i, convertible);
    length += convertible && code > 0xFF ? 2 : 1;
  }
  return length;
}

}  // namespace platform::os::cp950
