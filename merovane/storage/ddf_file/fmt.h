// FMT: the manager of a DDF file, the data definitions of many class IDs in one file.
//
// A DDF file, little-endian throughout:
//
//   0                  the definition streams (ddf_stream.h) back to back, in class-ID order
//                      when this manager wrote them
//   index offset - 8   end sign: u32 13, u32 0
//   index offset       per definition, in file order: u32 n, n bytes of class ID (code page
//                      950), u32 1, u32 offset of the definition's first byte
//   file size - 100    u32 index offset, then 96 blanks
//
// The file has no signature: a loader reads items from the first byte to the end sign and
// looks at neither index nor trailer, which serve the in-place append.
//
// The manager reads the whole file once, holds every definition in a B-tree keyed by class ID
// (UTF-16 code-unit order) and owns them: the ones it read and the ones handed to it. Every
// write builds the whole new file and replaces the old one in one step (write beside it, sync,
// rename), so a reader of the file sees the old content or the new, never a mix, and a write
// that fails leaves the old file whole and reports false. Only names ending in "ddf", in any
// letter case, are written; any other name refuses every write.
//
// One thread at a time uses a manager; only writes are serialised, so that two threads never
// write the same manager's file at once. A rewrite refuses a file that another manager or
// process changed since this one read or wrote it, rather than put back its own older view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/containers/btree.h"
#include "foundation/memory/qzmem.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {

class FMT {
 public:
  // Loads the DDF file (code page 950 name) and, once it has been read whole, copies it into
  // the catalogue of the engine directory (catalogue_copy.h): replacing every definition, or
  // with bUpdateOnly adding what the catalogue lacks. A missing, short or foreign file leaves
  // the catalogue as it was. With a null engine directory the file is made anew, empty, and
  // the manager starts with no definitions.
  FMT(const char16_t* pEngineDir, const char* pFileName, bool bUpdateOnly, QzMem* pShrMem);
  // Loads the DDF file without catalogue copy; a missing file is created empty.
  FMT(const char* pFileName, bool bUpdateOnly, QzMem* pShrMem);
  // The same two with a wide file name, used as given.
  FMT(const char16_t* pEngineDir, const char16_t* pFileName, bool bUpdateOnly, QzMem* pShrMem);
  FMT(const char16_t* pFileName, bool bUpdateOnly, QzMem* pShrMem);
  ~FMT();
  FMT(const FMT&) = delete;
  FMT& operator=(const FMT&) = delete;

  // The held definition with exactly this class ID (it stays the manager's), or null.
  DDFFmt* Search_DDF(const char16_t* pClsID) const;
  // Adds a definition, its class ID trimmed of trailing blanks and tabs. On true the manager
  // owns it; on false (a class ID held already, or a flush that failed) it stays the caller's.
  bool Insert_DDFFmt_to_File(DDFFmt* pDDF, bool bFlush);
  // Writes the whole file from the tree. False when the name is not a DDF name, the load could
  // not read the file to its end (it is damaged part-way, not a DDF file, or unreadable: what
  // the manager did not read would be lost), the file changed since this manager last read or
  // wrote it (another manager's or process's change, or an append in place, would be lost), or
  // the file could not be replaced; the old file is then as it was.
  bool ReWriteDDFFile();

  // The result of the load that the constructor ran: the image was read to its end sign (or
  // the file was made empty) and, with an engine directory, copied into the catalogue. A
  // missing, unreadable, short or foreign file, or a failed copy, gives false.
  bool LoadComplete() const { return load_complete_; }
  // The class ID of the definition that the load began and could not read to its end (the
  // file ends, or is damaged, inside it, or lacks its end sign after it): it is held with what
  // was read of it, which may lack columns or keys. None when every definition was read whole.
  const std::optional<std::u16string>& CutClassID() const { return cut_class_id_; }
  // Every held definition in class-ID order; they stay the manager's.
  std::vector<const DDFFmt*> Definitions() const;
  // The number of definitions held: the all-class-ID packet's count. A twin class ID dropped
  // by the load is not counted.
  uint32_t GetCount() const { return count_; }

  // Class-ID packets (fmt_packets.cpp). A length prefix is one byte below 255, else FF and a
  // u16; the packet is length prefix and class ID, length prefix and table ID, in UTF-16 or
  // code page 950. Each returns its length, 0 when nothing qualifies or the packet does not fit
  // ulBufSize.
  static uint32_t PackByteLen(uint8_t* pBuf, uint16_t usLen);
  static uint32_t GetByteLen(const uint8_t* pBuf, uint32_t* pulLen);
  uint32_t PackNextDDFClsID(const char16_t* pClsID, bool bIsUnicode, uint8_t* pBuf,
                            uint32_t ulBufSize) const;
  uint32_t PackPrevDDFClsID(const char16_t* pClsID, bool bIsUnicode, uint8_t* pBuf,
                            uint32_t ulBufSize) const;
  uint32_t PackReadDDFClsID(const char16_t* pClsID, bool bIsUnicode, uint8_t* pBuf,
                            uint32_t ulBufSize) const;
  // u32 count, then every definition's packet in class-ID order; 0 when the walk does not
  // match the count.
  uint32_t PackAllDDFClsID(bool bIsUnicode, uint8_t* pBuf, uint32_t ulBufSize) const;

  // Edit operations (fmt_edit.cpp).
  // A definition from a definition packet, or false and nothing handed out.
  bool UnStrSetQueryClass(const uint8_t* pBuf, uint32_t ulLen, DDFFmt** ppDDF, bool bIsUnicode);
  // One definition from a definition stream, items other than class ID, table ID, version,
  // column ID, attributes and keys kept as reserved items; null unless a key-entries item or
  // the end sign was read.
  DDFFmt* MakeDDFContent(const uint8_t* pBuf, uint32_t ulLen);
  static bool CopyData(const uint8_t* pData, uint32_t ulLen, char16_t* pBuf, uint32_t ulBufSize,
                       bool bIsUnicode);
  // The length of the definitions part of the file, end sign included.
  uint32_t CalAllDDFStrBufLen() const;
  bool InsertDDFFmt_File(const uint8_t* pBuf, uint32_t ulLen, bool bIsUnicode, bool bFlush);
  bool InsertDDFFmt_FileEx(const uint8_t* pBuf, uint32_t ulLen, bool bIsUnicode, bool bFlush);
  DDFFmt* ModifyDDFFmt_File(const char16_t* pClsID, const uint8_t* pBuf, uint32_t ulLen,
                            bool bIsUnicode, bool bFlush);
  DDFFmt* ModifyDDFFmt_FileEx(const char16_t* pClsID, const uint8_t* pBuf, uint32_t ulLen,
                              bool bIsUnicode, bool bFlush);
  // Without bTranLocked the remover first takes the definition in a transaction of its own; a
  // definition that another client holds in one is not removed (false). Without bFlush the
  // definition leaves the tree and becomes the caller's.
  bool DeleteDDFFmt_File(const char16_t* pClsID, bool bIsUnicode, bool bFlush, bool bTranLocked);
  // Appends one definition stream after the last definition of the file, keeping the rest of
  // the file; the tree is not touched. False when the file's readers would not find it: its
  // class ID is in the file already, or the file's first end sign is not the one its trailer
  // points after; false also when the stream does not begin with its class ID, since readers
  // would give what comes before it to the definition before it. The file is read and replaced
  // under the lock its writers take in turn, so that appends of other managers and processes at the
  // same time are all kept.
  bool WriteOneDDFtoFile(const char16_t* pClsID, const uint8_t* pBuf, uint32_t ulLen);

 private:
  void Init(const char16_t* pFileName, bool bUpdateOnly, QzMem* pShrMem);
  // Reads the file, or creates it empty when missing. pEngineDir non-null copies into the
  // catalogue.
  void GetAllDDF_FromFile(const char16_t* pEngineDir, bool bCreateNew);
  bool MakeDDFNode(std::span<const std::byte> image, const char16_t* pEngineDir);
  void DestroyAllDDFFmt();

  bool Enter(DDFFmt* ddf);
  void Leave(const char16_t* pClsID);
  // Every held definition in class-ID order.
  std::vector<DDFFmt*> Walk() const;
  bool IsDDFName() const;
  // Packs and compares the stream length with the computed one.
  static bool PacksWhole(const DDFFmt* ddf);
  bool InsertBuilt(DDFFmt* ddf, bool bFlush);
  DDFFmt* Replace(const char16_t* pClsID, DDFFmt* fresh, bool bFlush);
  uint32_t PackOne(const DDFFmt* ddf, bool bIsUnicode, bool bTableIdWhenEmpty, uint8_t* pBuf,
                   uint32_t ulBufSize) const;

  BTHANDLE* tree_ = nullptr;
  QzMem* pool_ = nullptr;
  bool shared_pool_ = false;
  std::u16string file_name_;
  std::string native_name_;
  uint32_t count_ = 0;
  size_t longest_key_ = 0;  // in code units: the walks' key buffers hold it
  std::mutex write_lock_;
  bool update_only_ = false;
  bool load_complete_ = false;
  bool read_whole_ = false;  // the load left no part of the file unread: it may be written
  std::optional<std::u16string> cut_class_id_;
  // A digest of what the file held when this manager last read or wrote it, none when there
  // was no file: a rewrite replaces only that, never what another writer or an append in place
  // (which the tree does not hold) made of it since.
  std::optional<size_t> known_;
};

}  // namespace merovane
