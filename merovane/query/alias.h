// Stored queries by name: a query text can refer to one as #NAME() (see zepl_parser.h).
//
// CAlias_Interface is what the parser looks names up in; CAlias is the list of aliases kept in
// a pool. Entries keep insertion order; names compare without regard to case and the first
// match wins. A parser that is given no alias source makes its own, empty CAlias, so there
// every reference is unknown.
#pragma once

#include <cstdint>

namespace merovane {

struct LPMEM;

// Result codes of the alias table.
enum AliasResult : int16_t {
  kAliasOk = 1,
  kAliasBadArgument = -1,
  kAliasNoMemory = -2,
  kAliasUnknown = -4,
  kAliasExists = -5,
  kAliasBufferShort = -7,
};

class CAlias_Interface {
 public:
  // Copies the query stored under `name` into `buffer` (may be null) of *length bytes, and
  // writes the length it needs (text + terminator) back in every case. 1 found, -1 null name
  // or length, -4 unknown, -7 buffer too small. Name and buffer may be the same memory.
  virtual int16_t GetQueryByAlias(const char* name, char* buffer, uint32_t* length) = 0;

 protected:
  // An alias source is deleted through its concrete type.
  ~CAlias_Interface() = default;
};

struct QRYALIAS {
  char* alias;  // pool text
  char* query;  // pool text, or null for an empty text
  QRYALIAS* next;
};

class CAlias final : public CAlias_Interface {
 public:
  explicit CAlias(LPMEM* pool);
  ~CAlias();
  CAlias(const CAlias&) = delete;
  CAlias& operator=(const CAlias&) = delete;

  int16_t GetQueryByAlias(const char* name, char* buffer, uint32_t* length) override;
  // The entry of that name, or null; *previous is the entry before it, or the entry itself
  // when it is the first.
  QRYALIAS* SearchAlias(const char* name, QRYALIAS** previous);
  // 1; -1 null name; -5 the alias exists and replace is not set; -2 no memory; or the copy's
  // code (0 for an empty name).
  int16_t AddAlias(const char* name, const char* query, bool replace);
  int16_t DelAlias(const char* name);
  int16_t DelAllAlias();
  int16_t ModifyAlias(const char* old_name, const char* new_name);
  int16_t GetAliasNumber(uint32_t* count);
  // Pool copies (in this table's pool) of the entry at `position`.
  int16_t GetAliasQueryByPos(uint32_t position, char** alias, char** query);
  // The entry at `position` into caller buffers, as GetQueryByAlias does for each.
  int16_t GetAliasQueryByPos(uint32_t position, char* alias, uint32_t* alias_length, char* query,
                             uint32_t* query_length);

 private:
  QRYALIAS* EntryAt(uint32_t position);
  void FreeEntry(QRYALIAS* entry);

  LPMEM* pool_;
  QRYALIAS* first_ = nullptr;
  uint32_t count_ = 0;
};

}  // namespace merovane
