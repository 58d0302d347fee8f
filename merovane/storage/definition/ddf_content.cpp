#include "storage/definition/ddf_content.h"

#include "storage/definition/ddf_stream.h"

namespace merovane {

ContentEnd ReadDDFContent(std::span<const std::byte> stream, DDFFmt* ddf, ContentOthers others) {
  const bool keep = others == ContentOthers::kKeepAsReserved;
  DDFItemReader items(stream);
  DDFStreamItem item;
  uint32_t field = 0;
  uint32_t key_set = 0;
  bool started = false;
  PendingKeyEntries key_entries;
  ContentEnd end = ContentEnd::kNone;
  // A field description waits for the column ID that opens its field. As a reserved item it
  // would be lost when the stream is read again: a loader takes tag 7 for a field's
  // description, and the field's own (empty) one would replace it.
  std::span<const std::byte> description;  // empty when none waits
  const auto keep_item = [&](uint32_t tag, std::span<const std::byte> value) {
    ddf->AddReservBuf(tag, reinterpret_cast<const uint8_t*>(value.data()),
                      static_cast<uint32_t>(value.size()));
  };
  const auto settle = [&] {
    if (!description.empty()) keep_item(kTagFieldDescription, description);
    description = {};
  };
  while (items.Next(&item)) {
    if (item.tag == kTagClassID && started) break;  // one definition only
    switch (item.tag) {
      case kTagClassID:
        started = true;
        ddf->SetRecID(DDFStreamText(item.value).c_str());
        break;
      case kTagTableID: ddf->SetTabID(DDFStreamText(item.value).c_str()); break;
      case kTagVersion: ApplyDDFVersion(ddf, item.value); break;
      case kTagColumnID:
        SettleDDFField(ddf, field);
        field = ddf->CreateField();
        ddf->SetFieldColID(field, DDFStreamText(item.value).c_str());
        ddf->SetDataDesp(field, reinterpret_cast<const uint8_t*>(description.data()),
                         static_cast<uint32_t>(description.size()));
        description = {};
        break;
      case kTagFieldAttributes: ApplyDDFAttributes(ddf, field, item.value); break;
      case kTagKeySet:
        SettleDDFField(ddf, field);
        key_set = ddf->CreateKeySet();
        break;
      case kTagKeyEntries:
        SettleDDFField(ddf, field);
        key_entries.Add(key_set, item);
        end = ContentEnd::kKeyEntries;
        break;
      case kTagEndSign:
        if (keep) settle();
        SettleDDFField(ddf, field);
        key_entries.ApplyTo(ddf);
        ddf->SortKeyInfoArray();
        return ContentEnd::kEndSign;
      case kTagFieldDescription:
        if (!keep) break;
        settle();
        description = item.value;
        break;
      default:
        if (keep) keep_item(item.tag, item.value);
        break;
    }
  }
  if (keep) settle();
  SettleDDFField(ddf, field);
  key_entries.ApplyTo(ddf);
  ddf->SortKeyInfoArray();
  return items.damaged() ? ContentEnd::kNone : end;
}

}  // namespace merovane
