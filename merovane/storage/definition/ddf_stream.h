// The definition stream: the byte form of one data definition, as DDF files hold it.
//
// A stream is a run of items, each a 32-bit tag, a 32-bit length and the value, little-endian,
// with no header, alignment or checksum. Texts are code page 950 without a terminator. The
// writer is DDFFmt::PackDDFFileFormat, sized beforehand by DDFFmt::CalculateDDFStrBufLen; this
// header has the tags and the reader that every consumer of streams shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/memory/qzmem.h"
#include "platform/os/bytes.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {

enum DDFStreamTag : uint32_t {
  kTagClassID = 1,
  kTagTableID = 2,
  kTagVersion = 3,
  kTagBuild = 4,
  kTagDescription = 5,
  kTagRemark = 6,
  kTagFieldDescription = 7,
  kTagColumnID = 9,
  kTagFieldAttributes = 10,
  kTagKeySet = 11,
  kTagKeyEntries = 12,  // its length field counts 12-byte entries, not bytes
  kTagEndSign = 13,
  // 8, 14 to 18 and every other tag: a reserved item, kept and written back unchanged.
};

// The longest text, in UTF-16 code units, that a definition read from a stream keeps: the
// longest the catalogue holds (a table's description), so that a definition exported and
// imported again keeps its texts whole.
inline constexpr size_t kStreamTextLimit = 200;

// Told of each definition that a reader starts, and of its end.
class DDFStreamSink {
 public:
  virtual ~DDFStreamSink() = default;
  // A class-ID item began `ddf`, which now belongs to the sink; the reader goes on filling it
  // until the next class ID or the end sign, so the sink keeps it alive until the read ends.
  // Return false to stop the read (it then fails).
  virtual bool OnDefinition(DDFFmt* ddf) = 0;
  // The definition is complete: its key entries are sorted.
  virtual void OnFinished(DDFFmt* ddf) {}
};

enum class DDFStreamResult {
  kEndSign,    // read to an end sign: success
  kNoEndSign,  // the image ended first; the last definition is not finished
  kDamaged,    // an item runs past the image, or the sink stopped the read
};

// Reads the definitions of `image` in order, making each in `pool`. *end receives the offset
// just past the last item read (the end sign's, on success).
DDFStreamResult ReadDDFStream(std::span<const std::byte> image, QzMem* pool, DDFStreamSink* sink,
                              size_t* end = nullptr);

// The 8 bytes of an end sign.
void WriteEndSign(uint8_t* pBuf);

// The pieces every reader of streams shares: the items, checked against the stream's end, and
// how their values go into a definition.
struct DDFStreamItem {
  uint32_t tag = 0;
  uint32_t length = 0;  // the length field: bytes, or for key entries the count of entries
  std::span<const std::byte> value;
};

class DDFItemReader {
 public:
  explicit DDFItemReader(std::span<const std::byte> stream) : reader_(stream) {}
  // The next item; false at the end of the stream and at an item whose header or value runs
  // past it (damaged() then tells), of which nothing is taken.
  bool Next(DDFStreamItem* item);
  bool damaged() const { return damaged_; }
  // Just past the last item taken.
  size_t offset() const { return reader_.offset(); }

 private:
  platform::os::ByteReader reader_;
  bool damaged_ = false;
};

// A text value up to its first zero byte, in UTF-16, cut to kStreamTextLimit code units.
std::u16string DDFStreamText(std::span<const std::byte> value);
// `text` cut as a reading of the stream cuts it: to kStreamTextLimit code units, whole pairs
// only.
std::u16string CutToStreamLimit(std::u16string text);
// The version from the first four value bytes (0 when there are fewer).
void ApplyDDFVersion(DDFFmt* ddf, std::span<const std::byte> value);
// Five u32 for SetFieldAttribute; words missing from a short value read as 0, bytes after the
// twentieth are ignored.
void ApplyDDFAttributes(DDFFmt* ddf, uint32_t field, std::span<const std::byte> value);
// A field that a reader leaves without a column ID or attributes is given an empty name and
// zero attributes, as its writing gives it, so that it stands in the definition (and a key
// entry over it takes its place) as it will in every later reading.
void SettleDDFField(DDFFmt* ddf, uint32_t field);
// SetKeyColNum and one SetKeyInfo per entry. An entry naming a field takes the field's own
// place and length, whatever the stream says (a field of no length included); one naming no
// field keeps the start and length it carries.
void ApplyDDFKeyEntries(DDFFmt* ddf, uint32_t key_set, const DDFStreamItem& item);

// Key entries take the place of the fields they name, so a reader keeps them until every field
// of the definition stands where it will: a field may come, or be given its attributes again,
// after a key set that names it.
class PendingKeyEntries {
 public:
  void Add(uint32_t key_set, const DDFStreamItem& item) { entries_.emplace_back(key_set, item); }
  // Applies what was kept, in order, and forgets it.
  void ApplyTo(DDFFmt* ddf);

 private:
  std::vector<std::pair<uint32_t, DDFStreamItem>> entries_;
};

}  // namespace merovane
