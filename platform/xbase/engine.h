// The table engine: version 0x30 .dbf tables with their compound .cdx index, shared between
// contexts and processes.
//
// A context (CODE4) holds the settings and the open tables of one user. A table (DATA4St) has a
// record buffer, a current row and a selected order: a tag of its index, or record order. The
// operations keep the classic names and results; docs/table-files.md describes the files.
//
// Promises, and their limits:
// - Every seek and step sees what other contexts have written. Readers take no lock and make
//   no system call in the steady state: both files are mapped shared, and a change counter in
//   the index header tells a reader whether what it read still holds.
// - A change to a row reaches the table and every tag, or none of them. A writer holds a short
//   latch and notes the row in the index before it changes anything; whoever next takes the
//   latch after a writer was killed finishes that row and rebuilds the tags from the table.
// - Nothing is synced unless asked: d4flush makes both files durable. A power cut may lose
//   what was written since the last d4flush and may leave the tags behind the table;
//   d4reindex (the storage's RebuildIndex) is the cure, and d4check finds the need for it.
// - A table without an index has no latch journal: a writer killed in the middle of a row may
//   leave that row torn.
// - A context is used by one thread at a time. Record locks are open-file-description locks:
//   two contexts conflict as two processes do, and a dead process holds nothing.
// - Column names up to 255 bytes (code page 950) are kept in a header extension when they do not
//   fit the plain ten-character form. In a key expression a name that is not a plain name
//   (letters, digits, '_', beginning with a letter) is written in brackets, with ']' doubled:
//   "[net amount]+STRZERO([qty+],9,2)".
#pragma once

#include <cstdint>

#include "platform/os/file.h"

namespace platform::xbase {

struct Code4State;
struct DATA4St;
struct FIELD4St;
struct TAG4St;
using DATA4 = DATA4St;
using FIELD4 = FIELD4St;
using TAG4 = TAG4St;
using FILE4LONG = uint64_t;

// Results. Positive values are conditions, negative ones errors.
inline constexpr int r4success = 0;
inline constexpr int r4found = 0;
inline constexpr int r4after = 2;      // a seek stopped on the next greater key
inline constexpr int r4eof = 3;        // past the last row, or no greater key
inline constexpr int r4bof = 4;        // before the first row
inline constexpr int r4entry = 5;      // no such record number
inline constexpr int r4unique = 20;    // a duplicate key refused
inline constexpr int r4locked = 50;    // held by another after the context's lock attempts
inline constexpr int r4noCreate = 60;  // a create refused: the file exists
inline constexpr int r4noOpen = 70;    // the file cannot be opened (missing, or held exclusively)
inline constexpr int e4close = -24;
inline constexpr int e4create = -20;
inline constexpr int e4data = -200;  // a damaged table file
inline constexpr int e4expr = -400;  // an expression that the engine does not know
inline constexpr int e4fieldName = -210;
inline constexpr int e4index = -310;  // a damaged index file, or one the engine cannot read
inline constexpr int e4info = -910;   // an operation not possible in the table's state
inline constexpr int e4lock = -50;    // a lock call failed for another reason than a holder
inline constexpr int e4memory = -920;
inline constexpr int e4fileFind = -64;  // the file does not exist
inline constexpr int e4open = -60;
inline constexpr int e4parm = -930;       // a bad argument
inline constexpr int e4read = -70;        // an I/O error on reading
inline constexpr int e4recordLen = -300;  // a record or header of more than 65,535 bytes
inline constexpr int e4tagName = -330;
inline constexpr int e4unique = -340;  // a duplicate key refused (the other reaction)
inline constexpr int e4write = -80;    // an I/O error on writing, or a full disk
inline constexpr int e4keyLen = -320;  // a key longer than the index can hold

// The sharing of the files a context opens.
inline constexpr int32_t OPEN4DENY_NONE = 0;
inline constexpr int32_t OPEN4DENY_RW = 2;

// The context. The caller allocates it, code4initLow fills it, and the caller may then change
// the public settings at any time; the engine owns `state`.
struct CODE4 {
  int32_t accessMode = OPEN4DENY_NONE;  // OPEN4DENY_RW: opens are exclusive
  int32_t errOpen = 1;                  // 0: a failed open stores r4noOpen and reports nothing else
  int32_t safety = 1;                   // 1: d4create never replaces an existing table
  int32_t compatibility = 30;           // tables are always created as version 0x30
  int32_t errDefaultUnique = r4unique;  // the reaction of unique tags of opened files
  int32_t lockAttempts = 1;             // tries before r4locked; -1 tries until granted
  int32_t lockEnforce = 0;              // 1: f4assign on a row that is not locked is refused
  int32_t errorCode = 0;                // the last error, cleared by error4set
  int64_t memMaxCacheSize = 0;          // kept for the caller; the engine maps the files instead
  int32_t utf8Names = 0;                // 1: the names of tables and files are UTF-8 text
  Code4State* state = nullptr;
};

// A field to create. `type` is the kind letter: 'C' text (width up to 65,534), 'Z' text kept
// without code page translation, 'N' number, 'D' date, 'L' logical, 'I' 32-bit integer.
struct FIELD4INFO {
  const char* name;  // up to 255 bytes of code page 950; a null name ends the array
  int16_t type;
  uint16_t len;
  uint16_t dec;
  uint16_t nulls;  // 0; nullable fields are not created
};

// A tag to create. `unique` is 0, or r4unique or e4unique for a tag that refuses duplicates.
struct TAG4INFO {
  const char* name;  // up to 10 characters; a null name ends the array
  const char* expression;
  const char* filter;  // null or empty for none
  int16_t unique;
  uint16_t descending;  // 0 ascending
};

// A plain file opened through a context, with its sharing.
struct FILE4St {
  platform::os::File file;
};

// Context set-up. code4initLow fills the context with the defaults above; the path, version,
// size and flags that callers pass are accepted and not needed.
int code4initLow(CODE4* code, const char* defaultPath, int32_t version, int32_t structSize,
                 int32_t flags);
int code4initUndo(CODE4* code);  // closes every table of the context and frees its memory
void code4largeOn(CODE4* code);  // tables beyond 2 GB; always possible here
// 512 or 4096: the block size of indexes created from now on. Opening reads the file's own.
int code4indexBlockSizeSet(CODE4* code, int32_t size);
// The longest key a new tag may have; 0 lifts the limit to what the block size allows
// (240 bytes in 512-byte blocks, 1022 in 4096-byte blocks).
int code4limitKeySizeSet(CODE4* code, int32_t size);
// 1: placing a lock first releases the locks the table holds; 0: locks accumulate.
int code4unlockAutoSetDo(CODE4* code, int32_t on);
int code4unlockAuto(CODE4* code);       // the setting above, 1 or 0; e4parm without a context
int error4set(CODE4* code, int value);  // sets the error code, returns the previous one

// Tables. A name is code page 950 text, or UTF-8 when the context says so; either way '\' and
// '/' both separate, and names match whatever their ASCII case.
DATA4* d4open(CODE4* code, const char* name);  // null on failure, the code in the context
// Creates the table and, when `tags` has any, its index; both appear at once, whole.
DATA4* d4create(CODE4* code, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags);
int d4close(DATA4* data);    // what the write of a changed record gave, else 0
int d4remove(DATA4* data);   // closes the table and deletes its files
int d4flush(DATA4* data);    // writes a changed record and makes both files durable
int d4reindex(DATA4* data);  // rebuilds every tag from the rows, sorted and bottom-up
int d4check(DATA4* data);    // 0 when every tag holds exactly its rows' keys, in order
// Marks the tags unfinished, before the table's files are changed outside the engine (as a
// header repair changes the record count): the index's change counter is left odd, as a writer
// that died leaves it, so that whoever takes the latch next, d4reindex included, rebuilds every
// tag from the rows. 0, or an error; a table without an index has nothing to mark.
int d4reindexDue(DATA4* data);

int d4numFields(DATA4* data);
FIELD4* d4fieldJ(DATA4* data, int number);  // 1-based
FIELD4* d4field(DATA4* data, const char* name);
int d4fieldNumber(DATA4* data, const char* name);  // 1-based, or a negative code
uint32_t d4recCount(DATA4* data);

TAG4* d4tagNext(DATA4* data, TAG4* tag);   // null starts the walk, in tag name order
void d4tagSelect(DATA4* data, TAG4* tag);  // null selects record order
TAG4* d4tagDefault(DATA4* data);
TAG4* d4tagSelected(DATA4* data);
const char* t4alias(TAG4* tag);
const char* t4expr(TAG4* tag);  // the key expression as the index keeps it; "" for no tag
// Where the tag's keys hold the field's bytes exactly as a record holds them: their offset in
// the key, or -1 when no part of the key copies the field.
int t4fieldOffset(TAG4* tag, FIELD4* field);
// The length of the tag's keys, and the key that the tag gives the table's record buffer as it
// stands, into `out` (t4keyLen bytes): 0, or e4parm.
uint32_t t4keyLen(TAG4* tag);
int t4keyOfRecord(TAG4* tag, uint8_t* out);
// The result that a duplicate key gets in the tag; 0 when the tag allows duplicates.
int t4unique(TAG4* tag);

// Moves. Each first writes a changed record buffer; a failed write returns its code and does
// not move.
int d4top(DATA4* data);
int d4bottom(DATA4* data);
int d4skip(DATA4* data, int32_t steps);  // 0 writes a changed record and stays
// A test of an entry's key that a step makes before it reads the entry's row. The key is the
// tag's whole key (t4fieldOffset tells where a field lies in it) and is consistent with the row
// it names; a refused entry is passed over unread, so only a caller that would refuse its row
// anyway may refuse it.
struct KeyScreen {
  bool (*accepts)(const void* owner, const uint8_t* key);
  const void* owner;
};
// d4skip by one row forward (1) or back (-1) in the selected tag, passing over the entries that
// `screen` refuses. It may also stop on a refused entry, after a long run of them, so that one
// read stays short. In record order, or with a null screen, it is d4skip.
int d4skipScreened(DATA4* data, int32_t direction, const KeyScreen* screen);
int d4go(DATA4* data, uint32_t recno);
// Seeks in the selected tag: 0 exact (the first `length` key bytes match), r4after on the next
// greater key, r4eof when there is none.
int d4seekN(DATA4* data, const char* key, int16_t length);
int t4seekN(TAG4* tag, const char* key, int16_t length, int16_t doDataPosition);
int d4eof(DATA4* data);
int d4bof(DATA4* data);
uint32_t d4recNoLow(DATA4* data);
int d4deleted(DATA4* data);

// Locks. d4lock re-reads the row once it holds it.
int d4lock(DATA4* data, uint32_t recno);
int d4lockAll(DATA4* data);
int d4unlockRecord(DATA4* data, uint32_t recno);
int d4unlock(DATA4* data);  // writes a changed record, then releases the table's locks
// 1 when the table holds the row's lock, by itself or under its table lock; else 0.
int d4lockTest(DATA4* data, uint32_t recno);
// Short locks: while on, a row lock that the table takes (d4lock, an append's, a write's) is
// meant for the one change under way, and the row is unlocked before the table does anything
// else. When no lock is held on the table anywhere, such a row is held through the writers'
// latch, without a system call, and so keeps every other writer waiting until it is unlocked.
// Switching them off unlocks every row so held. Gives the setting before, 1 or 0.
int d4shortLocks(DATA4* data, int on);

// Changes. A changed record buffer is written by the next move, d4skip(data, 0), d4unlock,
// d4unlockRecord of its row, d4flush or d4close; a duplicate key in a unique tag refuses the
// write with the opening context's errDefaultUnique (the file does not keep which result a tag
// was created with), and the buffer shows the row as it stands. A move between d4appendStart and
// d4append drops the append.
int d4appendStart(DATA4* data, int useMemoEntries);
void d4blank(DATA4* data);
// Appends the record buffer, reusing a deleted slot when the table has a DEL4REUSE tag. The new
// row is current and stays locked until it is unlocked.
int d4append(DATA4* data);
void d4delete(DATA4* data);

// Fields of the record buffer.
char* f4ptr(FIELD4* field);  // the field's bytes, not terminated
uint32_t f4len(FIELD4* field);
int f4decimals(FIELD4* field);
int f4type(FIELD4* field);  // 'Z' for a text field kept without code page translation
const char* f4name(FIELD4* field);
// A copy of the field and two zero bytes, in a buffer that the next call reuses.
char* f4str(FIELD4* field);
void f4assignN(FIELD4* field, const char* bytes, uint32_t count);  // blank-padded
// `count` bytes from the start of `field` on, across the fields that follow it in the record:
// one f4assignN for a run of fields. Fails with e4parm, assigning nothing, when the run would
// pass the record's end.
int f4assignRun(FIELD4* field, const char* bytes, uint32_t count);

// Text helpers.
int32_t c4atol(const char* digits, int length);
void c4trimN(char* text, int size);  // cuts trailing blanks of the first size - 1 bytes

// Plain files, sharing as the context says. A shared open of a file that a header repair holds
// alone (file4repairHold) waits for the repair to end; one that another context holds alone for
// any other reason fails at once. d4open does the same.
int file4open(FILE4St* file, CODE4* code, const char* name, int doAlloc);
int file4readAll(FILE4St* file, FILE4LONG position, void* buffer, uint32_t count);
int file4write(FILE4St* file, FILE4LONG position, const void* buffer, uint32_t count);
FILE4LONG file4lenLow(FILE4St* file);
int file4close(FILE4St* file);
// Marks a repair of the named table's files, for as long as `hold` stays open (file4close ends
// it): the repair then opens the table alone, and other users wait meanwhile instead of finding
// the table held. Waits for a repair that another context is making.
int file4repairHold(FILE4St* hold, CODE4* code, const char* name);

}  // namespace platform::xbase
