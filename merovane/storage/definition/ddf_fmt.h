// DDFFmt: one data definition, the layout of every table of a class ID.
//
// A definition is a header (class ID, table ID, version, build, description, remark), fields
// numbered from 1, key sets numbered from 1 and opaque reserved items that travel with it
// unchanged. Every producer builds it in one order: construct; header texts and version; per
// field CreateField, SetFieldColID, SetFieldAttribute (and SetDataDesp); per key set
// CreateKeySet, SetKeyColNum and SetKeyInfo for each place; then SortKeyInfoArray. After that
// it is only read, and readers on several threads are safe.
//
// Every text, record and array lives in the definition's QzMem pool, its own or one handed to
// it; inputs are copied, never kept. Positions: StartPos is a field's 1-based place in the
// virtual record (wide characters), storage start its place when every field takes StorLen
// places; both are given in the order of the SetFieldAttribute calls.
#pragma once

#include <cstdint>

#include "foundation/containers/ary_list.h"
#include "foundation/memory/qzmem.h"
#include "storage/definition/mode_type.h"
#include "storage/definition/tran_info.h"

namespace merovane {

// A link from a field to another table's column, made by the virtual-table operations.
struct DDFVRTRSHIP {
  int32_t lTargetTable;
  int32_t lTargetColumn;
  DDFVRTRSHIP* pNext;
};

struct DDFFIELD {
  char16_t* pPhyTabID;  // set only by the virtual-table column naming
  int32_t lPhyTabIndex;
  int32_t lPhyFieldNo;
  uint8_t byRShipFlag;  // 1 once the relation list has been started
  DDFVRTRSHIP* pRShip;
  char16_t* ColID;
  uint32_t ulFieldNo;   // equal to the index in the field list
  uint32_t ulColIDLen;  // wide characters
  uint32_t ModeType;
  uint32_t ActLen;   // numeric: digits, sign and point; text: characters; date: 8 + time
  uint32_t StorLen;  // binary: always (ActLen + 1) / 2
  uint32_t TxtLen;   // numeric: front digits; date: 8; text and period: characters
  uint32_t BackDec;  // numeric: decimals; date: time digits
  uint32_t StartPos;
  uint32_t ulStorStart;
  uint8_t* pDesp;  // column description, opaque bytes; null when none
  uint32_t ulDespLen;
};

struct DDFKEYSETINFO {
  uint32_t ulFieldNo;
  uint32_t StartPos;
  uint32_t ulKeyOffset;  // the part's start inside the key, from 0
  uint32_t ContLen;      // ActLen for numerics, else StorLen
  uint32_t ulStorStart;
  uint32_t StorLen;
  DDFFIELD* pField;  // null when the field does not exist
};

struct DDFKEYSET {
  uint32_t ulKeyNo;  // equal to the index in the key-set list
  uint32_t ulFieldNum;
  uint32_t ulKeyLen;            // the sum of the entries' ContLen
  DDFKEYSETINFO* pKeyInfo;      // in key order
  DDFKEYSETINFO* pSortKeyInfo;  // the same entries by field number, after SortKeyInfoArray
};

struct RESERVFIELD {
  uint32_t DataID;  // the definition-stream tag of the item
  uint32_t ulLen;
  uint8_t* pData;
  RESERVFIELD* pNext;
};

class DDFFmt {
 public:
  // With a pool to share, everything lives there and the pool outlives the definition;
  // without one the definition makes its own.
  explicit DDFFmt(QzMem* pShrMem = nullptr);
  ~DDFFmt();
  DDFFmt(const DDFFmt&) = delete;
  DDFFmt& operator=(const DDFFmt&) = delete;

  // True when the text was non-null and copied. A second call replaces the text.
  bool SetRecID(const char16_t* pText);
  bool SetTabID(const char16_t* pText);
  bool SetBuild(const char16_t* pText);
  bool SetDescription(const char16_t* pText);
  bool SetRemark(const char16_t* pText);
  void SetVersion(uint32_t ulVersion) { version_ = ulVersion; }
  uint32_t GetDDFVersion() const { return version_; }

  const char16_t* GetRecID() const { return RecID; }
  const char16_t* GetTabID() const { return TabID; }
  const char16_t* GetBuild() const { return build_; }
  const char16_t* GetDescription() const { return description_; }
  const char16_t* GetRemark() const { return remark_; }

  // The number of the new field or key set; 0 when memory ran out.
  uint32_t CreateField();
  bool SetFieldColID(uint32_t ulFieldNo, const char16_t* pColID);
  bool SetFieldAttribute(uint32_t ulFieldNo, uint32_t ulModeType, uint32_t ulActLen,
                         uint32_t ulStorLen, uint32_t ulTxtLen, uint32_t ulBackDec);
  bool SetDataDesp(uint32_t ulFieldNo, const uint8_t* pDesp, uint32_t ulLen);

  uint32_t CreateKeySet();
  bool SetKeyColNum(uint32_t ulKeyNo, uint32_t ulFieldNum);
  // Place ulKeyFieldNo (1-based) of key set ulKeyNo is field ulFieldNo. When the field exists,
  // its own StartPos and length are used and the start and length passed are ignored.
  bool SetKeyInfo(uint32_t ulKeyNo, uint32_t ulKeyFieldNo, uint32_t ulFieldNo, uint32_t ulStartPos,
                  uint32_t ulContLen);
  void SortKeyInfoArray();

  bool AddReservBuf(uint32_t ulDataID, const uint8_t* pData, uint32_t ulLen);
  const RESERVFIELD* GetReservList() const { return reserve_head_; }

  DDFFIELD* GetDDFField(uint32_t ulFieldNo) const;
  DDFKEYSET* GetDDFKeySet(uint32_t ulKeyNo) const;
  // The first field whose name equals pColID exactly, or null.
  DDFFIELD* GetDDFField_by_Col(const char16_t* pColID) const;
  uint32_t GetTotalFieldNum() const { return field_count_; }
  uint32_t GetTotalKeyNum() const { return key_count_; }
  uint32_t GetRecSize() const { return RecSize; }
  uint32_t GetPackedRecSize() const { return packed_size_; }
  uint16_t GetHeaderFieldInfoLen() const { return header_field_info_len_; }
  uint16_t GetHeaderKeyInfoCount() const { return header_key_info_count_; }

  // Where the definition stands in a definition file (recorded, read by nothing).
  void SetDDF_FileInfo(uint32_t ulFilePos, uint32_t ulFileSize) {
    file_pos_ = ulFilePos;
    file_size_ = ulFileSize;
  }
  uint32_t GetFilePos() const { return file_pos_; }
  uint32_t GetFileSize() const { return file_size_; }

  // The definition stream of this definition (ddf_stream.h): its exact size, plus 8 for an
  // end sign when bEndSign is set, and the writer, which needs a buffer of that size (without
  // the end sign) and returns the bytes written; 0 for a null buffer.
  uint32_t CalculateDDFStrBufLen(bool bEndSign) const;
  uint32_t PackDDFFileFormat(uint8_t* pRtnBuf) const;
  // True when the class ID, table ID and every column name survive code page 950.
  bool TextsFitCodePage() const;

  // Number and date codecs (number_codec.cpp). A number text is a sign, f front digits and,
  // with d > 0 decimals, a point and the decimals: f + 1 characters, or f + d + 2. Texts are
  // written in place, without a terminator.
  static uint8_t PackNumByte(uint8_t byLeft, uint8_t byRight);
  static void UnPackNumByte(uint8_t byNum, uint8_t* pbyHigh, uint8_t* pbyLow);
  // The packed number: a header byte (high nibble 1 for "+" or "0" first, else 0; low nibble
  // d), then the f + d digits two per byte, after a 0 nibble when f + d is odd.
  static bool NumToBit(const char16_t* pNum, uint32_t ulFront, uint32_t ulDec, uint8_t* pRtnBuf,
                       uint32_t* pulRtnLen);
  static bool BitToNum(const uint8_t* pBit, uint32_t ulLen, char16_t* pRtnNum, uint32_t ulFront,
                       uint32_t ulDec);
  static void PackDefNum(char16_t* pBuf, uint32_t ulFront, uint32_t ulDec, bool bPositive);
  static bool BCDAToNum(const uint8_t* pBCDA, uint32_t ulFront, uint32_t ulDec, char16_t* pNum);
  static bool BCDAToBCD(uint8_t* pBCDA, uint32_t ulFront, uint32_t ulDec, uint8_t* pRtnBuf);
  static bool NumToBCDA(const char16_t* pNum, uint32_t ulLen, uint8_t* pRtnBuf);
  static bool BCDToBCDA(const uint8_t* pBCD, uint32_t ulLen, uint8_t* pRtnBuf);
  // A date text (YYYYMMDD, then time digits from position 10) with its empty and out-of-range
  // parts made the low bound 19000101 or the high bound 99991231.
  static bool ChkCopyDateFmt(const char16_t* pDate, uint32_t ulTxtLen, uint32_t ulBackDec,
                             char16_t* pRtnDate);
  // True for a text of more than 8 characters starting with a calendar date YYYYMMDD of the
  // years 1900 to 9999.
  static bool IsValidDate(const char16_t* pDate, uint32_t ulLen);

  QzMem* GetMem() const { return pool_; }
  DDFTranInfo* GetTranInfo() const { return gate_; }

 private:
  bool SetText(char16_t** target, const char16_t* pText);
  void FreeText(char16_t** text);
  void DestroyReserve();
  void DestroyRShip(DDFFIELD* field);
  void DestroyFieldAry();
  void DestroyKeySetAry();

  char16_t* RecID = nullptr;
  char16_t* TabID = nullptr;
  char16_t* build_ = nullptr;
  char16_t* description_ = nullptr;
  char16_t* remark_ = nullptr;
  uint32_t version_ = 1;
  uint32_t RecSize = 0;
  uint32_t packed_size_ = 0;
  uint32_t key_count_ = 0;
  uint32_t field_count_ = 0;
  uint16_t header_field_info_len_ = 0;
  uint16_t header_key_info_count_ = 0;
  uint32_t key_offset_ = 0;
  uint32_t file_pos_ = 0;
  uint32_t file_size_ = 0;
  AryList* fields_ = nullptr;
  AryList* key_sets_ = nullptr;
  uint32_t next_start_pos_ = 1;
  uint32_t next_stor_start_ = 1;
  RESERVFIELD* reserve_head_ = nullptr;
  QzMem* pool_ = nullptr;
  bool shared_pool_ = false;
  DDFTranInfo* gate_ = nullptr;
};

}  // namespace merovane
