// The edit operations of the manager: definitions built from packets and streams, replaced,
// removed, and one stream appended to the file in place.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/bytes.h"
#include "platform/os/file.h"
#include "storage/ddf_file/ddf_image.h"
#include "storage/ddf_file/fmt.h"
#include "storage/definition/ddf_content.h"
#include "storage/definition/ddf_stream.h"
#include "storage/definition/mode_type.h"
#include "storage/definition/packet_text.h"

namespace merovane {
namespace {

// Reads the parts of a definition packet; every read is bounds-checked, and a packet shorter
// than its own lengths claim clears ok().
class PacketReader {
 public:
  PacketReader(const uint8_t* data, uint32_t size, bool wide) : bytes_(data, size), wide_(wide) {}
  bool ok() const { return bytes_.ok(); }
  uint8_t U8() { return bytes_.U8(); }
  uint16_t U16() { return bytes_.U16(); }
  // A text as a definition stream gives it back: a longer one would be written whole and
  // then cut at every reading of the file.
  std::u16string Text() {
    const std::span<const std::byte> raw = bytes_.Bytes(ReadByteLen(&bytes_));
    return bytes_.ok() ? CutToStreamLimit(PacketBytesToText(raw, wide_)) : std::u16string();
  }

 private:
  platform::os::ByteReader bytes_;
  bool wide_;
};

struct Attributes {
  uint32_t mode, act, stor, txt, back;
};

// The column descriptor of a definition packet; false for an unknown type code.
bool ReadDescriptor(PacketReader* in, Attributes* out) {
  *out = {};
  switch (in->U8()) {
    case 1: {
      const uint16_t n = in->U16();
      *out = {kModeText, n, n, n, 0};
      return true;
    }
    case 2: {
      const uint32_t f = in->U8();
      const uint32_t d = in->U8();
      *out = {kModeNumeric, (f > 0 ? f + 1 : 0) + (d > 0 ? d + 1 : 0), f + d, f, d};
      return true;
    }
    case 3: {
      const uint32_t t = in->U8();
      const uint32_t s = in->U8();
      const uint32_t time = s == 4 ? s + 2 : s == 6 ? s + 3 : s == 9 ? s + 4 : 0;
      *out = {kModeDate, (t == 8 ? t + 2 : 0) + time, t + s, t, s};
      return true;
    }
    case 4: *out = {kModePeriod, 7, 6, 6, 0}; return true;
    case 5: {
      const uint16_t n = in->U16();
      *out = {kModeBinary, n, n, n, 0};
      return true;
    }
    default: return false;
  }
}

}  // namespace

bool FMT::CopyData(const uint8_t* pData, uint32_t ulLen, char16_t* pBuf, uint32_t ulBufSize,
                   bool bIsUnicode) {
  return DDFFmt::CopyData(pData, ulLen, pBuf, ulBufSize, bIsUnicode);
}

bool FMT::UnStrSetQueryClass(const uint8_t* pBuf, uint32_t ulLen, DDFFmt** ppDDF, bool bIsUnicode) {
  if (pBuf == nullptr || ulLen == 0 || ppDDF == nullptr) return false;
  auto* ddf = new DDFFmt(pool_);
  PacketReader in(pBuf, ulLen, bIsUnicode);
  bool good = ddf->SetRecID(in.Text().c_str());
  ddf->SetTabID(in.Text().c_str());
  ddf->SetVersion(in.U8());
  ddf->SetBuild(in.Text().c_str());
  ddf->SetDescription(in.Text().c_str());
  ddf->SetRemark(in.Text().c_str());
  const uint16_t fields = in.U16();
  for (uint32_t i = 0; good && in.ok() && i < fields; ++i) {
    const uint32_t number = ddf->CreateField();
    good = number != 0 && ddf->SetFieldColID(number, in.Text().c_str());
    Attributes a;
    good = ReadDescriptor(&in, &a) && good;
    good = ddf->SetFieldAttribute(number, a.mode, a.act, a.stor, a.txt, a.back) && good;
  }
  const uint8_t key_sets = in.U8();
  good = good && key_sets > 0;
  for (uint32_t k = 0; good && in.ok() && k < key_sets; ++k) {
    const uint32_t key = ddf->CreateKeySet();
    const uint8_t entries = in.U8();
    good = key != 0 && ddf->SetKeyColNum(key, entries);
    for (uint32_t i = 1; good && i <= entries; ++i) {
      good = ddf->SetKeyInfo(key, i, in.U8(), 1, 1);
    }
  }
  ddf->SortKeyInfoArray();
  if (!good || !in.ok()) {
    delete ddf;
    return false;
  }
  *ppDDF = ddf;
  return true;
}

DDFFmt* FMT::MakeDDFContent(const uint8_t* pBuf, uint32_t ulLen) {
  if (pBuf == nullptr || ulLen == 0) return nullptr;
  auto* ddf = new DDFFmt(pool_);
  const ContentEnd end = ReadDDFContent(std::span(reinterpret_cast<const std::byte*>(pBuf), ulLen),
                                        ddf, ContentOthers::kKeepAsReserved);
  if (end == ContentEnd::kNone || ddf->GetRecID() == nullptr) {
    delete ddf;
    return nullptr;
  }
  return ddf;
}

bool FMT::InsertDDFFmt_File(const uint8_t* pBuf, uint32_t ulLen, bool bIsUnicode, bool bFlush) {
  DDFFmt* ddf = nullptr;
  if (!UnStrSetQueryClass(pBuf, ulLen, &ddf, bIsUnicode)) return false;
  if (InsertBuilt(ddf, bFlush)) return true;
  delete ddf;
  return false;
}

bool FMT::InsertDDFFmt_FileEx(const uint8_t* pBuf, uint32_t ulLen, bool bIsUnicode, bool bFlush) {
  DDFFmt* ddf = MakeDDFContent(pBuf, ulLen);
  if (ddf == nullptr) return false;
  if (InsertBuilt(ddf, bFlush)) return true;
  delete ddf;
  return false;
}

DDFFmt* FMT::Replace(const char16_t* pClsID, DDFFmt* fresh, bool bFlush) {
  DDFFmt* old = Search_DDF(pClsID);
  if (old == nullptr || fresh == nullptr) {
    delete fresh;
    return nullptr;
  }
  // The new definition may carry another class ID: one held by a third definition is refused.
  const bool same_key = std::u16string_view(fresh->GetRecID()) == pClsID;
  if (!same_key && Search_DDF(fresh->GetRecID()) != nullptr) {
    delete fresh;
    return nullptr;
  }
  Leave(pClsID);
  if (!Enter(fresh)) {
    Enter(old);
    delete fresh;
    return nullptr;
  }
  if (bFlush && !(PacksWhole(fresh) && ReWriteDDFFile())) {
    // The file was not replaced: the tree goes back to what the file holds.
    Leave(fresh->GetRecID());
    Enter(old);
    delete fresh;
    return nullptr;
  }
  delete old;
  return fresh;
}

DDFFmt* FMT::ModifyDDFFmt_File(const char16_t* pClsID, const uint8_t* pBuf, uint32_t ulLen,
                               bool bIsUnicode, bool bFlush) {
  if (pClsID == nullptr || pBuf == nullptr || ulLen == 0) return nullptr;
  if (Search_DDF(pClsID) == nullptr) return nullptr;
  DDFFmt* fresh = nullptr;
  if (!UnStrSetQueryClass(pBuf, ulLen, &fresh, bIsUnicode)) return nullptr;
  return Replace(pClsID, fresh, bFlush);
}

DDFFmt* FMT::ModifyDDFFmt_FileEx(const char16_t* pClsID, const uint8_t* pBuf, uint32_t ulLen,
                                 bool bIsUnicode, bool bFlush) {
  if (pClsID == nullptr || pBuf == nullptr || ulLen == 0) return nullptr;
  if (Search_DDF(pClsID) == nullptr) return nullptr;
  return Replace(pClsID, MakeDDFContent(pBuf, ulLen), bFlush);
}

bool FMT::DeleteDDFFmt_File(const char16_t* pClsID, bool bIsUnicode, bool bFlush,
                            bool bTranLocked) {
  DDFFmt* ddf = Search_DDF(pClsID);
  if (ddf == nullptr) return false;
  // The remover holds the definition in a transaction, once its current users have left; one
  // that another client holds in a transaction, or is closing to take one, stays.
  const uint32_t right = bTranLocked ? 0 : ddf->GetAccessRight(1, 1, 1, true);
  if (!bTranLocked && right == 0) return false;
  Leave(pClsID);
  --count_;
  if (!bFlush) return true;  // the definition is the caller's now
  if (ReWriteDDFFile()) {
    delete ddf;
    return true;
  }
  Enter(ddf);
  ++count_;
  if (right != 0) {  // kept: others may use it again
    ddf->TranUnlock(1, 1);
    ddf->FreeAccessRight(right);
  }
  return false;
}

bool FMT::WriteOneDDFtoFile(const char16_t* pClsID, const uint8_t* pBuf, uint32_t ulLen) {
  if (pClsID == nullptr || pBuf == nullptr || ulLen == 0 || !IsDDFName()) return false;
  const std::span<const std::byte> stream(reinterpret_cast<const std::byte*>(pBuf), ulLen);
  // Only whole items without an end sign may go in, or the file would end early for readers;
  // and the class ID comes first, or readers would give the items before it to the definition
  // that the file holds last.
  if (ulLen < 4 || platform::os::LoadU32(stream.data()) != kTagClassID) return false;
  QzMem scratch(4096, u"FMT");
  class Count : public DDFStreamSink {
   public:
    bool OnDefinition(DDFFmt* ddf) override {
      held.emplace_back(ddf);
      return true;
    }
    std::vector<std::unique_ptr<DDFFmt>> held;
  } parsed;
  size_t end = 0;
  if (ReadDDFStream(stream, &scratch, &parsed, &end) != DDFStreamResult::kNoEndSign ||
      end != stream.size() || parsed.held.size() != 1) {
    return false;
  }
  const std::u16string class_id(parsed.held[0]->GetRecID());
  parsed.held.clear();
  std::lock_guard<std::mutex> guard(write_lock_);
  // The file is read and replaced under the writers' lock: an append of another manager or
  // process in between would otherwise be lost.
  return ChangeDDFFile(native_name_, [&](const std::vector<std::byte>* file) {
    if (file == nullptr) return std::optional<std::vector<std::byte>>();
    const std::span<const std::byte> image(*file);
    // Readers take the definitions up to the first end sign, and the first of twin class IDs:
    // the new one goes where that end sign is, the one the trailer points after, and only
    // under a class ID the file does not hold yet, or no reader would find it.
    Count held;
    if (ReadDDFStream(image, &scratch, &held, &end) != DDFStreamResult::kEndSign ||
        image.size() < kDDFTrailerSize ||
        platform::os::LoadU32(image.data() + image.size() - kDDFTrailerSize) != end) {
      return std::optional<std::vector<std::byte>>();
    }
    for (const auto& ddf : held.held) {
      if (class_id == ddf->GetRecID()) return std::optional<std::vector<std::byte>>();
    }
    held.held.clear();
    return AppendToDDFImage(image, pClsID, stream);
  });
}

}  // namespace merovane
