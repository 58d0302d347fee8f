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

// One slot of a record array: a value in its packet form, in the definition's pool.
struct DDFUNREC {
  uint8_t* pData;  // null when the slot is empty
  uint16_t usLen;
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

  // True when the text was non-null and copied. A second call replaces the text and frees the
  // earlier copy.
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

  // The definition stream of this definition (ddf_stream.h): its exact size, plus 8 for an
  // end sign when bEndSign is set, and the writer, which needs a buffer of that size (without
  // the end sign) and returns the bytes written; 0 for a null buffer.
  uint32_t CalculateDDFStrBufLen(bool bEndSign) const;
  uint32_t PackDDFFileFormat(uint8_t* pRtnBuf) const;
  // True when the class ID, table ID and every column name survive code page 950.
  bool TextsFitCodePage() const;

  // Packets of layouts and records (query_class.cpp, record_codec.cpp, packet_text.cpp).
  // Texts travel as UTF-16 little-endian when bIsUnicode is set, else as code page 950. A
  // length prefix is one byte below 255, else FF and a u16. Every reader checks each length
  // against its packet and buffer, and passes over field numbers that name no field or slot.
  static uint32_t PackByteLen(uint8_t* pBuf, uint16_t usLen);
  static uint32_t GetByteLen(const uint8_t* pBuf, uint32_t* pulLen);
  // The length of a text without trailing blanks.
  static uint32_t GetCharLen(const char16_t* pText, uint32_t ulLen);
  static bool GetFieldLen(const char16_t* pText, uint32_t ulLen, uint32_t* pulLen, bool bIsUnicode);
  static bool PackData(const char16_t* pText, uint32_t ulLen, uint8_t* pBuf, uint32_t ulBufSize,
                       uint32_t* pulLen, bool bIsUnicode);
  // ulLen bytes as a terminated UTF-16 text in a buffer of ulBufSize code units.
  static bool CopyData(const uint8_t* pData, uint32_t ulLen, char16_t* pBuf, uint32_t ulBufSize,
                       bool bIsUnicode);

  // Columns and keys: u16 column-section length, per field name length, name and descriptor,
  // u16 key-info count, per key set its entry count and field numbers.
  uint32_t GetQueryLength() const;
  uint32_t GetQueryClass(uint8_t* pBuf, uint32_t ulBufSize, bool bIsUnicode) const;
  // Table ID, version, build, description, remark, each text after a u16 length.
  uint32_t GetHeaderInfoLength(bool bIsUnicode) const;
  uint32_t GetHeaderInfo(uint8_t* pBuf, uint32_t ulBufSize, bool bIsUnicode) const;
  // Case-insensitive comparison folds ASCII letters.
  uint32_t GetFieldNo(const char16_t* pColID, bool bCaseSensitive) const;
  bool IsKeySetColumn(uint32_t ulKeyNo, uint32_t ulFieldNo) const;
  // True when some key set has exactly these ulNum field numbers, in key order.
  bool IsKeySet(uint32_t ulNum, const uint8_t* pFieldNos) const;
  // A copy in the same pool with class ID, table ID, version, fields and key sets only.
  DDFFmt* GetBackup() const;
  // Reads a stream's class ID, table ID, version, fields and key sets into pTarget; true once
  // the end sign is read.
  static bool MakeDDFContent(DDFFmt* pTarget, const uint8_t* pBuf, uint32_t ulLen);

  // The virtual record: every field's text at its StartPos, RecSize wide characters.
  bool InitRecBuf(char16_t* pBuf, uint32_t ulSize) const;
  // The key form: every entry's empty value at its offset in the key.
  bool InitKeyBuf(uint32_t ulKeyNo, char16_t* pBuf, uint32_t ulSize) const;
  // The field-value packet of a virtual record, in a pool block whose first ulReserveSize
  // bytes are left for the caller; the length returned counts them. Free it with
  // FreePackRecField and that length.
  uint32_t PackRecField(const char16_t* pRec, uint8_t** ppPacket, bool bIsUnicode,
                        uint32_t ulReserveSize) const;
  void FreePackRecField(uint8_t* pPacket, uint32_t ulSize) const;
  // Fills a virtual record of ulSize characters from a field-value packet; with pBaseRec the
  // buffer already holds the record to change.
  bool UnStrRec(const uint8_t* pPacket, uint32_t ulLen, char16_t* pRec, uint32_t ulSize,
                bool bIsUnicode, const char16_t* pBaseRec) const;
  // A record array holds one value per slot (slot i for field i + 1) in the packet form it
  // came in; writing it out again takes the same form.
  DDFUNREC* Alloc_RecAry(uint32_t ulSlots) const;
  bool Free_RecAry(DDFUNREC* pAry, uint32_t ulSlots) const;
  // A field-value packet of the array (ulSlots of them) in a pool block; free it with
  // FreePackRecField.
  bool RecAry_To_UnStrRec(const DDFUNREC* pAry, uint32_t ulSlots, uint8_t** ppPacket,
                          uint32_t* pulLen, bool bIsUnicode) const;
  // Copies every value of a packet into the slot of its field number; the array is freed and
  // *ppAry null when nothing was stored.
  bool UnStrRec_To_RecAry(const uint8_t* pPacket, uint32_t ulLen, uint32_t ulSlots,
                          DDFUNREC** ppAry) const;
  // The virtual key of a key set, ended by a zero character (ulSize characters).
  bool Pack_Key(uint32_t ulKeyNo, const char16_t* pRec, char16_t* pBuf, uint32_t ulSize) const;
  int32_t GetKeyFormFullRecord(const char16_t* pRec, uint32_t ulKeyNo, char16_t* pBuf,
                               uint32_t ulBufBytes) const;
  // The virtual key of a key-value packet; a value length of 65535 stands for the highest
  // value, one U+FFFF at the field's place.
  bool UnStrKey(uint32_t ulKeyNo, const uint8_t* pPacket, uint32_t ulLen, char16_t* pBuf,
                uint32_t ulSize, bool bIsUnicode) const;

  // Virtual tables (virtual_table.cpp): fields that come from physical tables, their links to
  // other tables' columns, and access rights over the transaction gate.
  bool SetFieldColIDEx(uint32_t ulFieldNo, const char16_t* pColID, const char16_t* pPhyTabID,
                       int32_t lPhyTabIndex, int32_t lPhyFieldNo);
  bool SetVrtTabRelation(uint32_t ulFieldNo, int32_t lTargetTable, int32_t lTargetColumn);
  bool AddVrtRShip(DDFVRTRSHIP** ppHead, int32_t lTargetTable, int32_t lTargetColumn);
  static bool LinkVrtRShip(DDFVRTRSHIP* pNew, DDFVRTRSHIP** ppHead);
  uint32_t GetVrtTableFieldNo(int32_t lTableIndex, int32_t lPhyFieldNo) const;
  bool SwapVrtTableIdx(int32_t lIndexA, int32_t lIndexB);
  // 1: key set 1 comes wholly from one table (pFieldNos gets each entry's physical field
  // number, one byte each); 2: from several; 0: no key set 1 or no entries.
  int32_t VrtGetPhyPrmyKeyIdx(int32_t* plTableIndex, uint32_t* pulCount, uint8_t* pFieldNos) const;
  bool PackPhyRec_To_VrtRec(uint32_t ulPhySlots, const uint8_t* pPacket, uint32_t ulLen,
                            int32_t lTableIndex, DDFUNREC* pVrtAry, bool bReplace) const;
  // The entries of the fields that table lTableIndex holds, in a buffer of ulBufSize bytes.
  bool GetPhyRec_From_VrtRec(const DDFUNREC* pVrtAry, int32_t lTableIndex, uint8_t* pBuf,
                             uint32_t ulBufSize, uint32_t* pulLen) const;
  // 0 none, 1 read, 2 write; ulAccessType 0 asks to read, 1 to write.
  uint32_t GetAccessRight(uint32_t ulAddress, uint32_t ulSocket, uint32_t ulAccessType,
                          bool bTransaction);
  bool TranUnlock(uint32_t ulAddress, uint32_t ulSocket);
  void FreeAccessRight(uint32_t ulRight);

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
  // A BCDA number: byte 0's high nibble 1 for a negative number, then the digits as in the
  // packed number. BCDAToNum writes its number text (f + 1 or f + d + 2 characters).
  static bool BCDAToNum(const uint8_t* pBCDA, uint32_t ulFront, uint32_t ulDec, char16_t* pNum);
  // The stored BCDA form (sign nibble 2 for positive with every digit byte raised by 0x11,
  // any other sign negative with the digit bytes complemented) is restored in place and
  // written out as the packed number. The two writers of BCDA are not provided: false.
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
