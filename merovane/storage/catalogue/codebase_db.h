// CodeBaseDB: the catalogue of one engine directory.
//
// The catalogue is the six tables of catalogue_layouts.h in `<engine>/master`. The object
// opens them when it is built (creating the missing ones, the folder with them, and
// registering what it created) and keeps them open on one engine context of its own until it
// is destroyed. Through them it
// - turns a class ID's rows into a definition (GetDDFFmt) and appends and deletes those rows
//   (WriteDDFRec, DeleteDDF);
// - keeps the registry of databases (SYSDATABASE) and tables (SYSCLASSID);
// - walks the class IDs in key order;
// - counts the users of a class ID (the YELT column Using_Cnt): every open of a table of the
//   class raises it and every close lowers it, so that a layout is changed only when no table
//   of it is open;
// - locks a class ID's header row across processes while its layout is changed (LockClassID).
//
// Threads: any number may share one catalogue; every operation runs under the object's
// exclusive lock (a spin on an atomic word with 1 ms sleeps, not re-entrant), so the calls of a
// process are serialised. Processes: the engine's row locks keep them apart. A class's header
// row is locked while its definition is read, written (from the header append to
// UnlockClassID) or deleted, so a reader sees a definition whole or not at all. The context
// waits for a row lock without end, except between a LockClassID with a positive attempt count
// and UnlockClassID, when every row lock of this catalogue tries that often.
//
// Names: database and table names are one path component each and fit their registry field
// (IsDatabaseName, IsTableName); class IDs hold up to 50 characters. An operation given another
// name does nothing and gives kDbFail (null for the texts). Registered names are compared as
// stored (exactly) by the seeks, and ignoring letter case by GetAllTable and
// GetTablesWithClsID.
//
// Memory: definitions and the texts of GetClassIDOfTable and the lists are the caller's
// (delete, resp. delete[]). The class IDs of the walks live in a buffer of the calling thread,
// valid until that thread's next walk; copy them at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/xbase/engine.h"
#include "storage/catalogue/catalogue_layouts.h"
#include "storage/catalogue/pending_change.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {

// Results of the catalogue operations. Others are the engine's codes passed on (for example
// 50, platform::xbase::r4locked, from a row lock that gave up).
inline constexpr int32_t kDbOk = 0;
inline constexpr int32_t kDbFail = 1;      // no context or table, a bad argument, nothing done
inline constexpr int32_t kDbNotFound = 3;  // a seek found no such row
inline constexpr int32_t kDbDatabaseLocked = 4;  // the SYSDATABASE row is locked by another
inline constexpr int32_t kDbBadPart = 6;         // WriteDDFRec: a part outside 1 to 4
inline constexpr int32_t kDbDuplicate = 7;       // the row would duplicate a key
inline constexpr int32_t kDbLocked = 31;         // locked by another (append, SYSCLASSID row)
inline constexpr int32_t kDbInUse = 32;          // using count above 0, or header row locked

// Registry actions.
inline constexpr int32_t kRegisterAdd = 1;
inline constexpr int32_t kRegisterRemove = 2;

// The definition tables, as WriteDDFRec numbers them.
inline constexpr int32_t kPartHeader = 1;        // YELT
inline constexpr int32_t kPartHeaderDetail = 2;  // YELT_H_D
inline constexpr int32_t kPartBody = 3;          // YELT_DDF
inline constexpr int32_t kPartKey = 4;           // YELT_KEY

class CodeBaseDB {
 public:
  using CODE4 = platform::xbase::CODE4;
  using DATA4 = platform::xbase::DATA4;

  // Opens, or creates and registers, the catalogue of the engine directory. Never fails as a
  // whole: a table that can be neither opened nor created stays absent (all of them without
  // an engine directory), and the operations that need it give kDbFail or null.
  explicit CodeBaseDB(const char16_t* pEnginePath);
  ~CodeBaseDB();
  CodeBaseDB(const CodeBaseDB&) = delete;
  CodeBaseDB& operator=(const CodeBaseDB&) = delete;

  // ---- Definitions ------------------------------------------------------------------------

  // The definition of a class ID, new (the caller deletes it), or null when the class ID has
  // no header row or no column row, or its rows do not make a sound definition: column rows
  // numbered 1..n, lengths that agree with their type, key sets whose Key_Cols name existing
  // columns only. Missing key rows give a definition without key sets. The header row is
  // locked while the rows are read; null also when that lock is not granted, and while this
  // catalogue is itself writing the definition (from its header append to UnlockClassID).
  // bLightWeight: only the class ID, the columns' names and lengths and the key columns; no
  // table ID, build, version, remark, descriptions or reserved items.
  // bIsAddUsingCnt: one more user of the class, counted only when the definition is returned.
  DDFFmt* GetDDFFmt(const char16_t* pClassID, bool bIsAddUsingCnt, bool bLightWeight);

  // Appends one raw row (CatalogueRow) to part iPart. A row shorter than the table's ends
  // between two fields; the fields after it are left empty. bIsUnlock releases the table's
  // locks after the append; without it the new row stays locked (a header row until
  // UnlockClassID). kDbOk; kDbBadPart; kDbFail for a null or empty row, one that ends inside a
  // field or an absent table; kDbDuplicate; kDbLocked; or the engine's result.
  int32_t WriteDDFRec(const char* pRec, uint32_t ulLen, int32_t iPart, bool bIsUnlock);

  // Deletes the class ID's rows: its header, column and key rows and, with
  // bDeleteHeaderDetail, its reserved items. bLock locks the header row first (waiting as the
  // context says). kDbInUse when the using count is above 0, the lock is not granted or
  // another thread of this catalogue holds the header (a definition it is writing), or, with
  // bLock, a stopped change of the class is still to be finished (RecoverPendingChanges);
  // nothing is deleted then. kDbFail when a definition table is absent. A class ID without a
  // header row has its other rows deleted all the same (kDbOk). A seek that fails ends the
  // deletion with the engine's code.
  int32_t DeleteDDF(const char16_t* pClassID, bool bDeleteHeaderDetail, bool bLock);
  // For a writer that has just appended the class's header and holds it: deletes the column
  // and key rows that a deletion of the class stopped after its header left, which would refuse
  // the new definition's rows or be read with them. kDbOk, kDbFail for a bad class ID or an
  // absent table, or the engine's result.
  int32_t RemoveRowsLeftBehind(const char16_t* pClassID);

  // The exclusive lock of the object; every operation below takes it itself. Always true.
  bool GetExclusiveLock();
  bool ReleaseExclusiveLock();

  // ---- Registry -----------------------------------------------------------------------------

  // Adds (kRegisterAdd) or removes (kRegisterRemove) a database. kDbOk; kDbFail when nothing
  // was done (already there, not there, a bad name, a failed append); kDbDatabaseLocked when
  // the row to remove is locked by another.
  int32_t SetSysDatabase(int32_t iAction, const char16_t* pDBName);
  // The same for a table of a database, with the class ID of its layout; kDbLocked for a row
  // locked by another. A table already registered keeps its class ID (kDbFail).
  int32_t SetSysClassID(int32_t iAction, const char16_t* pDBName, const char16_t* pTBName,
                        const char16_t* pClassID);
  // kDbOk when the table is registered; else the seek's result (2 or 3), or kDbFail.
  int32_t CheckSysClassID(const char16_t* pDBName, const char16_t* pTBName);
  // The class ID a table is registered with, as a new[] text, or null.
  char16_t* GetClassIDOfTable(const char16_t* pDBName, const char16_t* pTBName);

  // Comma-separated lists of names in key order, as new[] texts (null, with a count of 0, when
  // there is none). kDbOk, or kDbFail without the registry table or a name, or when a step
  // failed before the end of the registry (the lists are then not set). A name may hold a
  // comma: ListDatabases and ListTables give the same names one by one.
  int32_t GetAllDataBase(char16_t** ppList, uint32_t* pulCount);
  // Every table of a database, its name compared ignoring letter case.
  int32_t GetAllTable(const char16_t* pDBName, char16_t** ppList, uint32_t* pulCount);
  int32_t ListDatabases(std::vector<std::u16string>* pNames);
  int32_t ListTables(const char16_t* pDBName, std::vector<std::u16string>* pNames);
  // Every table registered with a class ID (compared ignoring letter case): their databases
  // and names in two lists of the same order.
  int32_t GetTablesWithClsID(const char16_t* pClassID, char16_t** ppDBList, char16_t** ppTBList,
                             uint32_t* pulCount);
  // Every table registered with exactly this class ID, each (database, table) once, in key
  // order. kDbOk; kDbFail without the registry, for a bad class ID, or when the walk failed.
  int32_t ListTablesOfClass(const char16_t* pClassID,
                            std::vector<std::pair<std::u16string, std::u16string>>* pTables);

  // Removes the registry rows of a database (its tables' and its own; the name compared
  // exactly), leaving the files alone. kDbOk when every row went; kDbFail when there was
  // none, the registry is absent, the name is bad or "master", or the registry could not be
  // walked to the database's last table (nothing is removed then); kDbLocked when a row was
  // locked by another, or the engine's result when one could not be removed (the others are
  // removed).
  int32_t DropDatabase(const char16_t* pDBName);

  // ---- Class IDs, using counts, layout locks ----------------------------------------------

  // The first / last class ID in key order (UTF-16LE bytes compared byte by byte), and the one
  // after / before an existing class ID; null when there is none (also when the class ID
  // given does not exist).
  const char16_t* GetFirstClassID();
  const char16_t* GetLastClassID();
  const char16_t* GetNextClassID(const char16_t* pClassID);
  const char16_t* GetPrevClassID(const char16_t* pClassID);
  // The first class ID after this one in key order, whether or not this one is still there:
  // a walk that goes on from the last class ID it read loses nothing when another connection
  // deletes that one meanwhile. Null at the end.
  const char16_t* GetClassIDAfter(const char16_t* pClassID);

  // kDbOk and the count, read without a lock; kDbFail and -1 without the header row.
  int32_t GetUsingCount(const char16_t* pClassID, int32_t* plValue);
  // Sets a class ID's count (a negative value stores 0) under its header row lock; with a
  // null class ID every class's count, under one attempt at the whole YELT table (kDbFail when
  // another holds any lock on it). kDbOk; kDbFail without the header row; the lock's result
  // when it is not granted (the count is then unchanged).
  int32_t SetUsingCount(const char16_t* pClassID, int32_t lValue);
  // One user less (a count of 0 stays 0), under the header row lock. As SetUsingCount.
  int32_t DecrementUsingCount(const char16_t* pClassID);

  // Locks the class ID's header row for this catalogue, trying lAttempts times (above 0; else
  // as the context says) and, with bTurnOffAutoUnlock, keeping every lock it holds until
  // UnlockClassID. kDbOk; kDbFail without the class ID's header row; the lock's result (50
  // when another holds it), the context's settings then restored.
  int32_t LockClassID(const char16_t* pClassID, int32_t lAttempts, bool bTurnOffAutoUnlock);
  // Releases the YELT rows the calling thread locked and restores waiting without end. Rows that
  // other threads hold (a definition they are writing, a layout lock) stay theirs, and so do
  // the context's settings while another thread's layout change has set them.
  int32_t UnlockClassID();

  // ---- Changes of more than one file (restructure_recovery.cpp, pending_change.h) -------

  // Marks the calling thread as changing the layout of a class in the pending folder `folder`
  // (its name under _DDFTEMP): until EndLayoutChange, other threads of this catalogue get no
  // definition of the class (so open none of its tables), cannot delete it or write its rows,
  // and their UnlockClassID leaves the rows this thread locked. False while another layout
  // change of this catalogue runs.
  bool BeginLayoutChange(const char16_t* pClassID, const std::string& folder);
  void EndLayoutChange();

  // Finishes a restructure whose intent is on disk: the class's rows (its reserved items kept)
  // replaced by the intent's, the header row rewritten in place so that readers in other
  // processes find the class throughout; then every copy moved over its live table, then the
  // intent removed. Each step may be done again: a copy that is gone has been moved. bLocked: the
  // caller holds the class's layout lock already (and keeps it); otherwise it is taken here,
  // waiting, and released. kDbOk, or the first failure (the intent then stays).
  int32_t FinishRestructure(const std::u16string& class_id, PendingFolder& folder,
                            const PendingIntent& intent, bool bLocked);

  // True when a change other than this catalogue's own layout change has left an unfinished
  // intent that concerns the class (a restructure of it, or any import).
  bool HasPendingIntent(const char16_t* pClassID);

  // True when the class ID is the temporary definition of a change under _DDFTEMP, running or
  // stopped: its folder's owner names it.
  bool IsTemporaryClassID(const char16_t* pClassID) const;

  // Finishes or discards every change under _DDFTEMP whose process has stopped (see
  // pending_change.h), and deletes its temporary definition. Runs when the catalogue opens and
  // before a definition is read; does nothing while this catalogue holds a header lock.
  void RecoverPendingChanges();

  // ---- Engine field and tag descriptions of a definition ----------------------------------
  // The forms a table is created from, in the general heap: field descriptions (field count
  // + 1 entries, the last empty) and one refusing-duplicates tag per key set (key-set count +
  // 1 entries), without the deleted-row filter and the slot-reuse tag of the table object's.

  // Null for a column name above 255 characters or a column of a type without an engine
  // field, whose empty description would end the array there.
  platform::xbase::FIELD4INFO* CreateField4Info(DDFFmt* pDDF);
  // Null when a key's expression cannot be made (a key above 1022 bytes).
  platform::xbase::TAG4INFO* CreateTag4Info(DDFFmt* pDDF, platform::xbase::FIELD4INFO* pFields);
  // The key set's expression over the field descriptions, into the tag; false when the key is
  // longer than 1022 bytes. A null key set gives true and sets nothing.
  bool GetTagExpression(const DDFKEYSET* pKeySet, platform::xbase::TAG4INFO* pTag,
                        const platform::xbase::FIELD4INFO* pFields);
  void DestroyField4Info(platform::xbase::FIELD4INFO* pFields, uint32_t ulCount);
  void DestroyTag4Info(platform::xbase::TAG4INFO* pTags, uint32_t ulCount);

  // ---- State ----------------------------------------------------------------------------

  CODE4* GetCODE4() const { return code_; }
  // True while the catalogue table is open.
  bool HasTable(CatalogueTable table) const { return Table(table) != nullptr; }

 private:
  DATA4* Table(CatalogueTable table) const { return tables_[static_cast<int>(table)]; }
  DATA4* PartTable(int32_t iPart) const;
  DATA4* OpenTable(CatalogueTable table);
  void OpenOrCreate(CatalogueTable table);
  // Row locks that release nothing else; UnlockRow keeps a YELT row held until UnlockClassID.
  int32_t LockRow(DATA4* data, uint32_t recno);
  int32_t UnlockRow(DATA4* data, uint32_t recno);
  bool IsHeld(uint32_t recno) const;
  // True when another thread of this catalogue keeps the row until its UnlockClassID.
  bool HeldByOtherThread(uint32_t recno) const;
  // Seeks and locks the class ID's header row, which is then current: kDbOk, kDbNotFound,
  // kDbFail, or the failed seek's or lock's result.
  int32_t LockHeader(std::u16string_view class_id, uint32_t* recno);
  // GetDDFFmt once its recovery has run; *pending: null because a change's intent concerns
  // the class.
  DDFFmt* ReadUnderHeaderLock(std::u16string_view class_id, bool add, bool light, bool* pending);
  DDFFmt* ReadDefinition(std::u16string_view class_id, bool light);
  int32_t ChangeUsingCount(std::u16string_view class_id, bool decrement, int32_t lValue);
  // Top (bottom) without pFrom, else the row after (before) pFrom; with `exact` only when pFrom
  // is there. The trace texts are the calling operation's.
  const char16_t* Walk(const char16_t* pFrom, int32_t step, bool exact, const char* enter,
                       const char* leave);
  // The record buffer blanked and filled with a raw row (WriteDDFRec's form).
  void FillRecord(DATA4* data, const char* pRec, uint32_t ulLen);
  int32_t AppendRow(DATA4* data, const char* pRec, uint32_t ulLen, bool unlock);
  // Deletes the class's column and key rows and, with header_detail, its reserved items.
  int32_t DeleteClassRows(std::u16string_view class_id, bool header_detail);
  // A restructure's new rows for the class, the header first, in place of its old ones (its
  // reserved items stay). The header stays locked until UnlockClassID.
  int32_t ReplaceDefinitionRows(std::u16string_view class_id, const std::vector<PendingRow>& rows);
  // The header row of a class whose writer stopped after appending it and before noting its
  // rows: not held by anyone, without column rows and without a change still to finish, it is
  // deleted. kDbOk when nothing of the kind is left (no header, or one with column rows);
  // kDbInUse while another holds the header (a live writer, or a reader) or one of this
  // catalogue's threads writes it; else a failure. A header that is kept stays for a later look.
  int32_t RemoveUnwrittenHeader(std::u16string_view class_id);
  // Deletes the current row once it is locked and still begins with the key.
  int32_t RemoveCurrentRow(DATA4* data, const char* key, uint32_t key_length,
                           int32_t locked_result);
  // True while another thread of this catalogue changes this class's layout.
  bool ChangedByOtherThread(std::u16string_view class_id) const;
  // True when a change that is not this catalogue's own has left an intent that concerns the
  // class (a restructure of it, or any import) and is not finished yet.
  bool PendingIntentFor(std::u16string_view class_id) const;
  void NoteHeld(uint32_t recno);

  CODE4* code_ = nullptr;
  DATA4* tables_[6] = {};  // by CatalogueTable
  std::u16string engine_path_;
  std::atomic<int32_t> lock_word_{0};
  // YELT rows kept locked until the UnlockClassID of the thread that locked them.
  struct HeldRow {
    uint32_t recno;
    std::thread::id thread;
  };
  std::vector<HeldRow> held_rows_;
  std::vector<uint32_t> writing_rows_;  // of them, headers appended and not yet released
  // The layout change of BeginLayoutChange: its thread, class, folder and the YELT rows that
  // thread holds.
  std::atomic<bool> layout_active_{false};
  std::thread::id layout_owner_;
  std::u16string layout_class_;
  std::string layout_folder_;
  std::vector<uint32_t> layout_rows_;
};

}  // namespace merovane
