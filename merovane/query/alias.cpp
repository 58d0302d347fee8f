#include "query/alias.h"

#include <cstring>

#include "foundation/memory/lpmem.h"
#include "query/dbcs.h"
#include "query/query_strings.h"

namespace merovane {
namespace {

// Copies `text` (null: empty) into a caller buffer of *length bytes and writes the length it
// needs back. 1, or -7 when the buffer is too small.
int16_t CopyOut(const char* text, char* buffer, uint32_t* length, uint32_t empty_length) {
  const uint32_t needed =
      text == nullptr ? empty_length : static_cast<uint32_t>(std::strlen(text) + 1);
  if (buffer != nullptr) {
    if (*length < needed) {
      *length = needed;
      return kAliasBufferShort;
    }
    if (text == nullptr) {
      if (*length > 0) buffer[0] = '\0';
    } else {
      std::memmove(buffer, text, needed);  // the name asked for may share the buffer
    }
  }
  *length = needed;
  return kAliasOk;
}

}  // namespace

CAlias::CAlias(LPMEM* pool) : pool_(pool) {}

CAlias::~CAlias() { DelAllAlias(); }

QRYALIAS* CAlias::SearchAlias(const char* name, QRYALIAS** previous) {
  if (name == nullptr) return nullptr;
  QRYALIAS* before = nullptr;
  for (QRYALIAS* entry = first_; entry != nullptr; before = entry, entry = entry->next) {
    if (EqualsIgnoringCase(entry->alias, name)) {
      if (previous != nullptr) *previous = before != nullptr ? before : entry;
      return entry;
    }
  }
  return nullptr;
}

int16_t CAlias::GetQueryByAlias(const char* name, char* buffer, uint32_t* length) {
  if (name == nullptr || length == nullptr) return kAliasBadArgument;
  const QRYALIAS* entry = SearchAlias(name, nullptr);
  if (entry == nullptr) return kAliasUnknown;
  return CopyOut(entry->query, buffer, length, 1);
}

int16_t CAlias::AddAlias(const char* name, const char* query, bool replace) {
  if (name == nullptr) return kAliasBadArgument;
  if (QRYALIAS* existing = SearchAlias(name, nullptr); existing != nullptr) {
    if (!replace) return kAliasExists;
    // The new text is copied before the old one goes, so that a failed copy keeps the old.
    char* replaced = nullptr;
    if (query != nullptr && *query != '\0') {
      const int16_t copied = CreateStr(pool_, query, &replaced);
      if (copied != 1) return copied;
    }
    if (existing->query != nullptr) FreeStr(pool_, &existing->query);
    existing->query = replaced;
    return kAliasOk;
  }
  auto* entry = static_cast<QRYALIAS*>(MemAlloc(pool_, sizeof(QRYALIAS)));
  if (entry == nullptr) return kAliasNoMemory;
  int16_t copied = CreateStr(pool_, name, &entry->alias);
  if (copied == 1 && query != nullptr && *query != '\0')
    copied = CreateStr(pool_, query, &entry->query);
  if (copied != 1) {
    FreeEntry(entry);
    return copied;
  }
  QRYALIAS** tail = &first_;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = entry;
  ++count_;
  return kAliasOk;
}

int16_t CAlias::DelAlias(const char* name) {
  if (name == nullptr) return kAliasBadArgument;
  QRYALIAS* previous = nullptr;
  QRYALIAS* entry = SearchAlias(name, &previous);
  if (entry == nullptr) return kAliasUnknown;
  if (entry == first_)
    first_ = entry->next;
  else
    previous->next = entry->next;
  FreeEntry(entry);
  --count_;
  return kAliasOk;
}

int16_t CAlias::DelAllAlias() {
  while (first_ != nullptr) {
    QRYALIAS* next = first_->next;
    FreeEntry(first_);
    first_ = next;
  }
  count_ = 0;
  return kAliasOk;
}

int16_t CAlias::ModifyAlias(const char* old_name, const char* new_name) {
  if (old_name == nullptr || new_name == nullptr) return kAliasBadArgument;
  if (SearchAlias(new_name, nullptr) != nullptr) return kAliasExists;
  QRYALIAS* entry = SearchAlias(old_name, nullptr);
  if (entry == nullptr) return kAliasUnknown;
  char* renamed = nullptr;
  const int16_t copied = CreateStr(pool_, new_name, &renamed);
  if (copied != 1) return copied;
  FreeStr(pool_, &entry->alias);
  entry->alias = renamed;
  return kAliasOk;
}

int16_t CAlias::GetAliasNumber(uint32_t* count) {
  if (count == nullptr) return kAliasBadArgument;
  *count = count_;
  return kAliasOk;
}

QRYALIAS* CAlias::EntryAt(uint32_t position) {
  QRYALIAS* entry = first_;
  for (uint32_t i = 0; entry != nullptr && i < position; ++i) entry = entry->next;
  return entry;
}

int16_t CAlias::GetAliasQueryByPos(uint32_t position, char** alias, char** query) {
  if (position >= count_ || alias == nullptr || query == nullptr) return kAliasBadArgument;
  const QRYALIAS* entry = EntryAt(position);
  if (entry == nullptr) return kAliasUnknown;
  int16_t copied = CreateStr(pool_, entry->alias, alias);
  if (copied == 1 && entry->query != nullptr) {
    copied = CreateStr(pool_, entry->query, query);
    if (copied != 1) FreeStr(pool_, alias);
  }
  return copied == 1 ? static_cast<int16_t>(kAliasOk) : copied;
}

int16_t CAlias::GetAliasQueryByPos(uint32_t position, char* alias, uint32_t* alias_length,
                                   char* query, uint32_t* query_length) {
  if (position >= count_ || alias_length == nullptr || query_length == nullptr)
    return kAliasBadArgument;
  const QRYALIAS* entry = EntryAt(position);
  if (entry == nullptr) return kAliasUnknown;
  const int16_t named = CopyOut(entry->alias, alias, alias_length, 1);
  if (named != kAliasOk) return named;
  return CopyOut(entry->query, query, query_length, 0);
}

void CAlias::FreeEntry(QRYALIAS* entry) {
  if (entry->alias != nullptr) FreeStr(pool_, &entry->alias);
  if (entry->query != nullptr) FreeStr(pool_, &entry->query);
  MemFree(pool_, entry, sizeof(QRYALIAS));
}

}  // namespace merovane
