#include "storage/definition/ddf_content.h"

#include <cstring>
#include <string>

#include "platform/os/bytes.h"
#include "platform/os/codepage.h"
#include "storage/definition/ddf_stream.h"

namespace merovane {
namespace {

std::u16string Text(std::span<const std::byte> value) {
  const auto* bytes = reinterpret_cast<const char*>(value.data());
  size_t length = 0;
  while (length < value.size() && bytes[length] != 0) ++length;
  std::u16string text = platform::os::cp950::ToWide(std::string_view(bytes, length));
  if (text.size() > kStreamTextLimit) text.resize(kStreamTextLimit);
  return text;
}

}  // namespace

ContentEnd ReadDDFContent(std::span<const std::byte> stream, DDFFmt* ddf, ContentOthers others) {
  platform::os::ByteReader reader(stream);
  uint32_t field = 0;
  uint32_t key_set = 0;
  bool started = false;
  ContentEnd end = ContentEnd::kNone;
  while (!reader.AtEnd()) {
    const uint32_t tag = reader.U32();
    const uint32_t length = reader.U32();
    const uint64_t size = tag == kTagKeyEntries ? 12ull * length : length;
    if (!reader.ok() || size > reader.remaining()) return ContentEnd::kNone;
    const std::span<const std::byte> value = reader.Bytes(static_cast<size_t>(size));
    switch (tag) {
      case kTagClassID:
        if (started) {  // one definition only
          ddf->SortKeyInfoArray();
          return end;
        }
        started = true;
        ddf->SetRecID(Text(value).c_str());
        break;
      case kTagTableID: ddf->SetTabID(Text(value).c_str()); break;
      case kTagVersion: {
        platform::os::ByteReader number(value);
        const uint32_t version = number.U32();
        ddf->SetVersion(number.ok() ? version : 0);
        break;
      }
      case kTagColumnID:
        field = ddf->CreateField();
        ddf->SetFieldColID(field, Text(value).c_str());
        break;
      case kTagFieldAttributes: {
        std::byte padded[20] = {};
        std::memcpy(padded, value.data(), value.size() < 20 ? value.size() : 20);
        platform::os::ByteReader words(padded, sizeof padded);
        uint32_t a[5];
        for (uint32_t& word : a) word = words.U32();
        ddf->SetFieldAttribute(field, a[0], a[1], a[2], a[3], a[4]);
        break;
      }
      case kTagKeySet: key_set = ddf->CreateKeySet(); break;
      case kTagKeyEntries: {
        ddf->SetKeyColNum(key_set, length);
        platform::os::ByteReader entries(value);
        for (uint32_t i = 1; i <= length; ++i) {
          const uint32_t number = entries.U32();
          const uint32_t start = entries.U32();
          const uint32_t content = entries.U32();
          ddf->SetKeyInfo(key_set, i, number, start, content);
        }
        end = ContentEnd::kKeyEntries;
        break;
      }
      case kTagEndSign: ddf->SortKeyInfoArray(); return ContentEnd::kEndSign;
      default:
        if (others == ContentOthers::kKeepAsReserved) {
          ddf->AddReservBuf(tag, reinterpret_cast<const uint8_t*>(value.data()),
                            static_cast<uint32_t>(value.size()));
        }
        break;
    }
  }
  ddf->SortKeyInfoArray();
  return end;
}

}  // namespace merovane
