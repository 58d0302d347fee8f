// CodeBaseTB: one table of the storage layer, a .dbf data file with its .cdx compound index,
// reached through an engine context that the owner supplies and frees after this object.
//
// A table is created from a data definition (DDFFmt): one engine field per definition field
// and one index tag per key set, named "TAG      1", "TAG      2" ... (the number right-aligned
// in seven places), each refusing duplicates and leaving deleted rows out, plus "DEL4REUSE",
// through which appends reuse the slots of deleted rows. Key k is the k-th tag after the first
// in the index's name order, so key k is the tag of key set k.
//
// Stored forms (little-endian):
//   text (12)     'Z' field of 2 x ActLen bytes: UTF-16, blank-padded on the right
//   period (15)   'Z' field of 12 bytes: six UTF-16 digits YYYYPP
//   date (16)     'C' field of TxtLen + BackDec bytes: digits YYYYMMDD, then the time digits
//   number (17-19) 'N' field of ActLen bytes: '+' or '-', then the digits right-aligned and
//                 filled with '0', with a point before the decimals when there are any
//   binary (27)   'Z' field of 2 x StorLen bytes: the value's bytes
// A raw record is every field's stored bytes back to back in field order (GetRecLen bytes). A
// virtual record is the same fields widened to UTF-16: 'Z' fields as they are stored (one zero
// byte after a field of an odd width), every other field one wide character per byte; so
// field i is at the definition's StartPos.
// Key bytes are the selected tag's form: text, period and binary parts as stored, date parts
// as their digits, numeric parts as STRZERO text: right-aligned with exactly BackDec decimals,
// a '-' directly before the first digit when negative, leading blanks as '0' (width 8 with 2
// decimals: 12.5 is "00012.50", -12.5 is "00-12.50", -0.5 is "000-0.50").
//
// Every operation returns one of the codes below, or the engine's own code passed on. An
// object is used by one thread at a time; processes share a table through record and table
// locks. A view (OpenView) is a second object over another object's open table: it borrows
// that table's context and handle, filters every move, count and DeleteAll through its
// criteria, and is detached when that table is closed, dropped or destroyed.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/memory/lpmem.h"
#include "platform/xbase/engine.h"

namespace merovane {

class DDFFmt;
struct DDFKEYSET;
class CodeBaseTB;

// Result codes of the table object.
inline constexpr int32_t kTbOk = 0;
inline constexpr int32_t kTbFail = 1;          // bad argument, not open, already open, nothing done
inline constexpr int32_t kTbNotFound = 3;      // no such row; end or beginning of the order
inline constexpr int32_t kTbDuplicate = 7;     // a duplicate key refused
inline constexpr int32_t kTbNoTable = 14;      // no table file, and no definition to create it
inline constexpr int32_t kTbShortBuffer = 21;  // the caller's buffer is too short
inline constexpr int32_t kTbNotOpen = 24;      // a move on an object that is not open
inline constexpr int32_t kTbKeyTooLong = 27;   // a key longer than kMaxKeyBytes
inline constexpr int32_t kTbNameTooLong = 28;  // a column name longer than 255 characters
inline constexpr int32_t kTbBadType = 29;      // a ModeType or field kind not handled here
inline constexpr int32_t kTbWrongKind = 30;    // a typed read of a field of another kind
inline constexpr int32_t kTbLocked = 31;       // the row or table is locked by another

inline constexpr uint32_t kMaxKeyBytes = 1022;

// What a view tests each row against. The view's criteria implement it; the table object asks
// it about its current row (read the fields through GetField) and deletes it when the view is
// dropped.
class RowCriteria {
 public:
  virtual ~RowCriteria() = default;
  virtual bool Matches(CodeBaseTB& table) = 0;
  // A test of `tag`'s keys that refuses only keys whose rows Matches would refuse, so that a
  // step can pass over them unread; null when no key byte tells. Valid until the next call.
  virtual const platform::xbase::KeyScreen* ScreenFor(CodeBaseTB& /*table*/,
                                                      platform::xbase::TAG4* /*tag*/) {
    return nullptr;
  }
};

// A node of a row list (batch reads): a pool copy of `length` wide characters.
struct RNEXT {
  char16_t* pText;
  uint32_t ulLen;
  RNEXT* pNext;
};

// A field's description (GetColInfo). `name` lives in the caller's pool.
struct CB_COL_INFO {
  char16_t* name;
  int32_t number;  // 1-based
  int32_t kind;    // 1 'Z', 2 'C', 3 'N'
  int32_t width;   // bytes
  int32_t decimals;
  int32_t offset;  // byte offset in the virtual record
};

// A key's description (GetIdxInfo). `expression` lives in the caller's pool.
struct CB_IDX_INFO {
  int32_t number;  // 0-based: key number - 1
  char* expression;
};

class CodeBaseTB {
 public:
  using CODE4 = platform::xbase::CODE4;
  using DATA4 = platform::xbase::DATA4;
  using FIELD4 = platform::xbase::FIELD4;
  using TAG4 = platform::xbase::TAG4;

  // Keeps the context (not owned) and the data file's name. Opens nothing.
  CodeBaseTB(CODE4* code, const char16_t* pFileName);
  ~CodeBaseTB();
  CodeBaseTB(const CodeBaseTB&) = delete;
  CodeBaseTB& operator=(const CodeBaseTB&) = delete;

  // ---- Open, create, close --------------------------------------------------------------

  // Opens the table with key 1 selected, first mending a header whose record count disagrees
  // with the file's length (through an exclusive context, so only when nobody else has the
  // table open; the index is then rebuilt before the table is shared). A missing table is
  // created from `pDDF`; without one the result is kTbNoTable. 1 when already open; 27, 28 or
  // 29 when the definition cannot be made into a table; else the engine's code.
  int32_t Open(DDFFmt* pDDF);
  // Open without creating: the table must have the field count and at least the key count
  // that SetExpectedLayout gave (or, without one, any layout). 14 when there is no table.
  int32_t OpenExisting();
  // The field and key counts that OpenExisting insists on; 0 for either accepts any.
  void SetExpectedLayout(uint32_t ulFieldCount, uint32_t ulKeyCount);
  // bFree false: closes the table, 0 when the engine closed it. bFree true: releases
  // everything (FreeMem) and gives 1. A view is only detached; the viewed table stays open.
  // 1 on an object that is not open.
  int32_t Close(bool bFree);
  void FreeMem();
  // Closes the table and deletes its files: 0, else 1.
  int32_t Drop();
  int32_t RebuildIndex();                 // d4reindex; 1 without a table
  int32_t ValidateIndex();                // d4check; 1 without a table
  int32_t FlushCache(bool bIsFullFlush);  // d4flush; 1 without a table

  bool IsOpen() const { return open_; }
  bool IsView() const { return view_; }
  uint32_t GetRecLen() const { return raw_length_; }
  uint32_t GetColumnCount() const { return field_count_; }
  uint32_t GetIndexCount() const { return key_count_; }
  CODE4* GetCODE4() const { return code_; }
  DATA4* GetDATA4() const { return data_; }
  // Field handle 1 .. GetColumnCount(), or null.
  FIELD4* GetField(uint32_t ulFieldNo) const;
  // The table object's pool, where GetKeyRecord and RecordToStream put their blocks; free
  // them with FreeBlock and the size they were given with.
  LPMEM* GetPool() { return &pool_; }
  void FreeBlock(void* pBlock, uint32_t ulSize);

  // The header check and repair. Returns 0, or the file's error; the out flag tells whether
  // the count is wrong, resp. was rewritten. A name without ".dbf" finds no file (0).
  static int16_t checkDbfHeader(CODE4* code, char* pName, bool* bCorrupted);
  static int16_t fixDbfHeader(CODE4* code, char* pName, bool* bChangedMade);

  // ---- Views ----------------------------------------------------------------------------

  // Opens this object as a view of `pViewed`, which must be open; the criteria belong to the
  // view from then on (also when it is detached). 0, or 1 with nothing taken over.
  int32_t OpenView(CodeBaseTB* pViewed, RowCriteria* pCriteria);
  // Frees the criteria and closes the view: 0, or 1 when this is not a view.
  int32_t DropView();
  // True when the current row satisfies the criteria; null criteria accept every row.
  bool MatchCriteria(RowCriteria* pCriteria);

  // ---- Keys and navigation (results 0 on a row, 3 off the order) ------------------------

  // Selects key k (1 .. GetIndexCount()) and returns k; 0 when the table has no keys, or k is
  // out of range (nothing changes then).
  int32_t SelectKeyIndex(int32_t k);
  int32_t FindFirst();
  int32_t FindLast();
  int32_t FindNext();
  int32_t FindPrev();
  // The first row whose key is greater than (resp. the last smaller than) the key bytes.
  int32_t FindNext(const char* pKey, int32_t lKeyLen);
  int32_t FindPrev(const char* pKey, int32_t lKeyLen);
  // The row whose key begins with the key bytes. An overwrite, delete or lock of the row found
  // checks, once its lock is granted, that the row still holds that key: one deleted, or whose
  // slot was reused, in the meantime gives 3 and is not touched.
  int32_t FindRec(const char* pKey, int32_t lKeyLen);
  // Whether the table, outside a view, still stands on the row that its last FindRec found for
  // these key bytes. A lock of that row checks it as it checks any row found, so the row need
  // not be sought again.
  bool StandsOnRowFound(const char* pKey, int32_t lKeyLen);
  // Rows reachable in the selected order (in a view, those that pass). Leaves the table past
  // its last row.
  int32_t GetRecordCount(uint32_t* pulCount);
  // Select key k, move to the first (last) row and copy it as a virtual record into pRec,
  // which holds ulRecLen wide characters.
  int32_t ReadFirst(uint32_t k, char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF);
  int32_t ReadLast(uint32_t k, char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF);
  // One row on (back), without the view's walk, copied as ReadFirst copies it. Off the order:
  // 3, resp. 1; a step that failed (a change it could not write) gives the engine's code.
  int32_t ReadNextWithoutSeek(char16_t* pRec, uint32_t ulRecLen);
  int32_t ReadPrevWithoutSeek(char16_t* pRec, uint32_t ulRecLen);

  // ---- Records, fields, locks -----------------------------------------------------------

  // Copies the current row's raw record into *ppRec, which holds GetRecLen() bytes.
  int32_t ReadRec(char** ppRec);
  // The current row as a virtual record (2 x GetRecLen() bytes at most).
  int32_t GetDataRecord(char16_t* pRec, DDFFmt* pDDF);
  // Appends (bIsAppend) or overwrites the current row from a raw record. Fields past ulLen
  // stay blank. 0, 1, 7 (duplicate, nothing changed), 31 or the engine's code.
  int32_t WriteRec(const char* pRec, uint32_t ulLen, bool bIsAppend);
  // Assigns one field of the record buffer from its full stored width of bytes.
  int32_t SetField(uint32_t ulFieldNo, uint32_t ulModeType, const void* pValue);
  int32_t PrepareToWrite();  // starts an append with a blank record
  int32_t WriteChanged();    // appends it and releases the table's locks
  // Appends a virtual record (ulLen wide characters), laid out by pDDF or, without one, field
  // after field as GetDataRecord gives it.
  int32_t Write(const char16_t* pRec, uint32_t ulLen, DDFFmt* pDDF);
  int32_t DeleteCurrentRec();
  // Deletes every row (in a view, every row that passes) under a table lock.
  int32_t DeleteAll();
  // A row reached by a move is checked, once its lock is granted, as a row found by the key
  // that the selected order gave it when read (when that order refuses duplicates): one whose
  // slot holds another row by then gives 3, also for an overwrite or delete, and is not
  // touched; the row then counts as found by that key. In a view, so does a row that no
  // longer satisfies the view's criteria once locked.
  int32_t LockCurrentRecord(bool bTurnOffAutoUnlock);
  int32_t UnlockCurrentRecord(bool bTurnOnAutoUnlock);

  // ---- Typed readers of the current row (field numbers from 1) --------------------------

  int32_t ReadTCharField(uint32_t ulFieldNo, char16_t* pBuf, uint32_t ulBufLen);
  int32_t ReadPeriodField(uint32_t ulFieldNo, int32_t* plYear, int32_t* plPeriod);
  int32_t ReadNumField(uint32_t ulFieldNo, char16_t* pBuf, uint32_t ulBufLen);
  // Digits YYYYMMDD, then as far as the field reaches HHMM, SS and the fractions of a second
  // (two digits are hundredths: 78 is 780 milliseconds); what the field lacks is 0.
  int32_t ReadDateField(uint32_t ulFieldNo, int32_t* plYear, int32_t* plMonth, int32_t* plDay,
                        int32_t* plHour, int32_t* plMinute, int32_t* plSecond, int32_t* plMilli);
  // The address of the field's bytes in the engine's buffer, valid until the next move.
  int32_t ReadBinaryField(uint32_t ulFieldNo, const char** ppData);
  int32_t GetColNo(const char16_t* pName, uint32_t* pulFieldNo);
  bool GetColInfo(CB_COL_INFO* pInfo, const char16_t* pName, LPMEM* pMem);
  bool GetColInfo(CB_COL_INFO* pInfo, uint32_t ulFieldNo, LPMEM* pMem);
  bool GetIdxInfo(CB_IDX_INFO* pInfo, uint32_t ulIndex, LPMEM* pMem);

  // ---- Records laid out by a definition -------------------------------------------------
  // k is a key number from 1; records and buffers are in wide characters. Unless said
  // otherwise: 1 for a missing argument or a k out of range, 21 for a buffer shorter than the
  // definition's RecSize.

  // The engine key bytes of key set k from a virtual record (resp. a packed wide key), in a
  // pool block of (key length + 1) x 2 bytes; *pulKeyLen gets the byte length.
  int32_t GetKeyRecord(uint32_t k, const char16_t* pRec, char** ppKey, uint32_t* pulKeyLen,
                       DDFFmt* pDDF);
  int32_t GetKeyRecordByKey(uint32_t k, const char16_t* pKey, char** ppKey, uint32_t* pulKeyLen,
                            DDFFmt* pDDF);
  int32_t GetKeyLen(uint32_t k, uint32_t* pulLen, DDFFmt* pDDF);
  // Cuts the packed wide key of key set k out of the record.
  int32_t GetKeyData(uint32_t k, const char16_t* pRec, uint32_t ulRecLen, char16_t* pKey,
                     uint32_t ulKeyLen, DDFFmt* pDDF);
  // The row whose key k equals the record's, copied over pRec.
  int32_t Read(uint32_t k, char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF);
  int32_t ReadNext(uint32_t k, char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF);
  int32_t ReadPrev(uint32_t k, char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF);
  int32_t ReadNextByKey(uint32_t k, const char16_t* pKey, char16_t* pRec, uint32_t ulRecLen,
                        DDFFmt* pDDF);
  int32_t ReadPrevByKey(uint32_t k, const char16_t* pKey, char16_t* pRec, uint32_t ulRecLen,
                        DDFFmt* pDDF);
  // Up to ulRowCount rows from the row of the record's key on (back), as row and key lists in
  // key order, nodes from pMem. 3 when the key misses or nothing was collected; the engine's
  // code, and no lists, when a move failed.
  int32_t ReadNextRange(uint32_t k, const char16_t* pRec, uint32_t ulRecLen, uint32_t ulRowCount,
                        uint32_t* pulCount, RNEXT** ppRows, RNEXT** ppKeys, LPMEM* pMem,
                        DDFFmt* pDDF);
  int32_t ReadPrevRange(uint32_t k, const char16_t* pRec, uint32_t ulRecLen, uint32_t ulRowCount,
                        uint32_t* pulCount, RNEXT** ppRows, RNEXT** ppKeys, LPMEM* pMem,
                        DDFFmt* pDDF);
  int32_t ReadNextRangeByKey(uint32_t k, const char16_t* pKey, uint32_t ulRowCount,
                             uint32_t* pulCount, RNEXT** ppRows, RNEXT** ppKeys, LPMEM* pMem,
                             DDFFmt* pDDF);
  int32_t ReadPrevRangeByKey(uint32_t k, const char16_t* pKey, uint32_t ulRowCount,
                             uint32_t* pulCount, RNEXT** ppRows, RNEXT** ppKeys, LPMEM* pMem,
                             DDFFmt* pDDF);
  // Every row in key k's order.
  int32_t ReadAll(uint32_t k, const char16_t* pRec, uint32_t ulRecLen, uint32_t* pulCount,
                  RNEXT** ppRows, RNEXT** ppKeys, LPMEM* pMem, DDFFmt* pDDF);
  // 0 when a row with the record's key k exists (in a view, and passes); 3 otherwise.
  int32_t ChkIfRecExists(uint32_t k, const char16_t* pRec, DDFFmt* pDDF);
  // Deletes (overwrites) the row whose key equals the record's: 0, 3, 7, 31 or the engine's
  // code. Delete goes by key 1.
  int32_t Delete(const char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF);
  int32_t Rewrite(uint32_t k, const char16_t* pRec, uint32_t ulRecLen, DDFFmt* pDDF);

  // Columns of a virtual record, by 0-based index or by name. A column's characters are its
  // ActLen, but a binary column (whose ActLen counts bytes) has only its StorLen places.
  int32_t GetColumnLen(uint32_t ulColumn, uint32_t* pulLen, DDFFmt* pDDF);
  int32_t GetColumnLen(const char16_t* pName, uint32_t* pulLen, DDFFmt* pDDF);
  // Copies the column's characters into pBuf (ulBufLen, at least its ActLen); bRTrim cuts
  // trailing blanks and tabs, terminating the text when there is room.
  int32_t GetColumnData(const char16_t* pName, const char16_t* pRec, uint32_t ulRecLen,
                        char16_t* pBuf, uint32_t ulBufLen, DDFFmt* pDDF, bool bRTrim);
  int32_t GetColumnData(uint32_t ulColumn, const char16_t* pRec, uint32_t ulRecLen, char16_t* pBuf,
                        uint32_t ulBufLen, DDFFmt* pDDF, bool bRTrim);
  // Copies ulDataLen characters (at most the column's own) to the column's place.
  int32_t SetColumnData(const char16_t* pName, char16_t* pRec, uint32_t ulRecLen,
                        const char16_t* pData, uint32_t ulDataLen, DDFFmt* pDDF);
  int32_t SetColumnData(uint32_t ulColumn, char16_t* pRec, uint32_t ulRecLen, const char16_t* pData,
                        uint32_t ulDataLen, DDFFmt* pDDF);
  int32_t InitRec(char16_t* pRec, uint32_t ulRecLen);
  int32_t GetRecordLen(uint32_t* pulLen, DDFFmt* pDDF);
  // Per field: its trimmed text as n bytes, a length byte n (n <= 254) or 255 and n as two
  // bytes, then the UTF-16 bytes; in a pool block of exactly *pulSize bytes.
  int32_t RecordToStream(const char16_t* pRec, char** ppStream, uint32_t* pulSize, DDFFmt* pDDF);
  static int32_t PackBytes(char* pStream, uint32_t* pulPos, uint32_t ulCount, const void* pSrc);
  static int32_t UnPackBytes(const char* pStream, uint32_t* pulPos, uint32_t ulCount,
                             void* pTarget);

  // Row lists.
  static bool AddRNext(LPMEM* pMem, RNEXT** ppHead, RNEXT** ppTail, const char16_t* pText,
                       uint32_t ulLen, bool bFirst);
  static bool LinkRNext(RNEXT* pNode, RNEXT** ppHead, RNEXT** ppTail, bool bFirst);
  static bool DestroyRNextEx(LPMEM* pMem, RNEXT** ppRows, RNEXT** ppKeys);

  // ---- Operations that do nothing ------------------------------------------------------
  // ReadField gives 0 (the typed readers above read fields); the others give 1.
  int32_t ReadField(uint32_t ulFieldNo, uint32_t ulModeType, void* pBuf, uint32_t ulLen);
  int32_t RemoveTag(uint32_t k);
  int32_t AddTag(uint32_t k, DDFFmt* pDDF);
  int32_t DropColumn(const char16_t* pName);
  int32_t BuildView();
  int32_t RebuildTable(DDFFmt* pDDF);

  // ---- Create-time builders (used by Open) ----------------------------------------------
  int32_t CreateField4Info(DDFFmt* pDDF);
  int32_t CreateTag4Info(DDFFmt* pDDF);
  // The key expression of a key set into the description; false when the key is too long.
  // A null key set gives true and sets nothing.
  bool GetTagExpression(const DDFKEYSET* pKeySet, platform::xbase::TAG4INFO* pTag);

 private:
  struct CreateInfo;

  int32_t OpenFile(bool create_allowed, DDFFmt* pDDF);
  int32_t TakeHandles(DATA4* data);
  void ReleaseHandles();
  void DetachViews();
  bool Passes();
  // One step in `direction` (1 or -1); a view passes over the entries whose keys show that
  // their rows do not pass.
  int Step(int direction);
  // The view walk: steps in `direction` (1 or -1) while the current row does not pass; 0 on a
  // row, 3 off the order, else the engine's code. Outside a view it does nothing.
  int32_t Walk(int direction);
  int32_t FindEnd(bool last);
  int32_t FindStep(int direction);
  int32_t ReadEnd(bool last, uint32_t k, char16_t* pRec, uint32_t ulRecLen);
  // `off`: the result when the step leaves the order.
  int32_t ReadStep(int direction, char16_t* pRec, uint32_t ulRecLen, int32_t off);
  bool KeyNumberOk(uint32_t k) const;
  void CopyVirtual(char16_t* pRec);
  int32_t FieldOf(uint32_t ulFieldNo, FIELD4** field) const;
  int32_t Collect(bool forward, uint32_t ulRowCount, uint32_t k, uint32_t* pulCount, RNEXT** ppRows,
                  RNEXT** ppKeys, LPMEM* pMem, DDFFmt* pDDF);
  // The single reads: the row whose key equals ('='), follows ('>') or precedes ('<') the key
  // of a record (or of a packed key), copied over pRec.
  int32_t ReadOne(char how, bool packed, uint32_t k, const char16_t* pSource, char16_t* pRec,
                  uint32_t ulRecLen, DDFFmt* pDDF);
  // The range reads: an exact seek from a record's (or a packed) key, then up to ulRowCount rows.
  int32_t ReadRange(bool forward, bool packed, uint32_t k, const char16_t* pSource,
                    uint32_t ulRowCount, uint32_t* pulCount, RNEXT** ppRows, RNEXT** ppKeys,
                    LPMEM* pMem, DDFFmt* pDDF);
  int32_t AssignVirtual(const char16_t* pRec, uint32_t ulLen, DDFFmt* pDDF);
  // An append's engine result as a table result; the unlock's when the row went in.
  int32_t Appended(int result);
  bool LockedRowStillFound();
  // Forgets the row found by key in this object and in every object that shares its handle (the
  // viewed table and its views): the order, or the row's keys, changed for all of them.
  void ForgetFoundRows();
  void ForgetFoundRowsFrom();
  int32_t LockFoundRow(uint32_t recno);
  // Locks the current row, makes the change in the record buffer and writes it: 0, 3 off the
  // rows, 7, 31 or the engine's code. The change is called in place, where a std::function
  // would take a copy of it from the heap for every row.
  template <typename Change>
  int32_t ChangeCurrentRow(const Change& change) {
    return ChangeCurrentRowBy(&change,
                              [](const void* made) { (*static_cast<const Change*>(made))(); });
  }
  int32_t ChangeCurrentRowBy(const void* change, void (*make)(const void*));

  LPMEM pool_;
  uint32_t key_count_ = 0;
  uint32_t field_count_ = 0;
  char* name_ = nullptr;  // as the context takes names (UTF-8 or code page 950), in the pool
  uint32_t raw_length_ = 0;
  uint32_t virtual_length_ = 0;  // wide characters of the virtual record
  bool view_ = false;
  bool open_ = false;
  RowCriteria* criteria_ = nullptr;  // owned, only in a view
  CODE4* code_ = nullptr;            // not owned
  DATA4* data_ = nullptr;            // owned, except in a view
  CodeBaseTB* viewed_ = nullptr;     // the table a view filters
  std::vector<CodeBaseTB*> views_;   // the views open over this table
  CreateInfo* create_ = nullptr;     // field and tag descriptions, only while creating
  std::vector<TAG4*> tags_;          // key k at k - 1, then a null
  std::vector<FIELD4*> fields_;      // in field order
  bool fields_adjacent_ = false;     // each field starts where the one before it ends
  uint32_t expected_fields_ = 0;
  uint32_t expected_keys_ = 0;
  std::vector<char> scratch_;    // narrowed text on its way into a field
  std::vector<char> found_key_;  // the key bytes of the last FindRec that found its row
  uint32_t found_recno_ = 0;     // that row; 0 once the table has moved on
};

}  // namespace merovane
