// Column trees: copying, flattening, comparing and freeing them, and a parser over one.
#include "query/column_tree.h"

#include "foundation/memory/lpmem.h"
#include "foundation/text/ascii.h"
#include "platform/os/codepage.h"
#include "query/query_strings.h"

namespace merovane {
namespace {

template <typename T>
T* NewArray(LPMEM* pool, uint32_t count) {
  return static_cast<T*>(MemAlloc(pool, static_cast<uint32_t>(count * sizeof(T))));
}

// The four texts of an entry, in the order they are created.
char** Texts(FFCOLINFO* entry, int i) {
  char** texts[] = {&entry->name, &entry->short_name, &entry->second_text, &entry->index_text};
  return texts[i];
}

void ClearLinks(FFCOLINFO* entries, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    entries[i].lower = nullptr;
    entries[i].lower_count = 0;
  }
}

// Equal ignoring the case of ASCII letters; both absent counts as equal.
bool SameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (platform::os::cp950::IsLeadByte(static_cast<unsigned char>(*a)) && a[1] != '\0') {
      if (a[0] != b[0] || a[1] != b[1]) return false;  // a double-byte character compares exactly
      ++a;
      ++b;
      continue;
    }
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

int16_t CopySingleFFColInfo(LPMEM* pool, const FFCOLINFO* source, FFCOLINFO* target,
                            bool keep_links) {
  if (pool == nullptr || source == nullptr || target == nullptr) return -1;
  *target = *source;
  for (int i = 0; i < 4; ++i) *Texts(target, i) = nullptr;
  if (!keep_links) {
    target->lower = nullptr;
    target->lower_count = 0;
  }
  // The texts are the pool's own from here on, so a failure leaves nothing borrowed.
  auto* from = const_cast<FFCOLINFO*>(source);
  for (int i = 0; i < 4; ++i) {
    const char* text = *Texts(from, i);
    if (text == nullptr) continue;
    const int16_t created = CreateStr(pool, text, Texts(target, i));
    if (created != 1) return created;
  }
  return 1;
}

int16_t CopyFFColInfo(LPMEM* pool, const FFCOLINFO* source, uint16_t count, FFCOLINFO* target,
                      bool keep_links) {
  if (pool == nullptr || source == nullptr || target == nullptr || count == 0) return -1;
  for (uint16_t i = 0; i < count; ++i) {
    const int16_t copied = CopySingleFFColInfo(pool, &source[i], &target[i], keep_links);
    if (copied != 1) return copied;
  }
  return 1;
}

bool FreeFFColInfo(LPMEM* pool, FFCOLINFO** array, uint16_t count) {
  if (pool == nullptr || array == nullptr || *array == nullptr) return false;
  for (uint16_t i = 0; i < count; ++i) {
    FFCOLINFO& entry = (*array)[i];
    if (entry.lower != nullptr) FreeFFColInfo(pool, &entry.lower, entry.lower_count);
    for (int t = 0; t < 4; ++t) {
      if (*Texts(&entry, t) != nullptr) FreeStr(pool, Texts(&entry, t));
    }
  }
  MemFree(pool, *array, count * sizeof(FFCOLINFO));
  *array = nullptr;
  return true;
}

int16_t CopyFFColInfoEx(LPMEM* pool, const FFCOLINFO* source, uint16_t count, FFCOLINFO** out,
                        uint16_t* out_count, bool copy_lower) {
  if (pool == nullptr || source == nullptr || count == 0 || out == nullptr ||
      out_count == nullptr) {
    return -1;
  }
  FFCOLINFO* copy = NewArray<FFCOLINFO>(pool, count);
  if (copy == nullptr) return -2;
  int16_t result = 1;
  for (uint16_t i = 0; i < count && result == 1; ++i) {
    result = CopySingleFFColInfo(pool, &source[i], &copy[i], false);
    if (result == 1 && copy_lower && source[i].index_text != nullptr &&
        source[i].lower != nullptr && source[i].lower_count > 0) {
      result = CopyFFColInfoEx(pool, source[i].lower, source[i].lower_count, &copy[i].lower,
                               &copy[i].lower_count, true);
    }
  }
  if (result != 1) {
    FreeFFColInfo(pool, &copy, count);
    return result;
  }
  *out = copy;
  *out_count = count;
  return 1;
}

int16_t PackFFColInfoToLinear(LPMEM* pool, const FFCOLINFO* tree, uint16_t top_count,
                              uint16_t total, FFCOLINFO** out, uint16_t* count) {
  if (pool == nullptr || tree == nullptr || out == nullptr || count == nullptr || top_count == 0 ||
      total < top_count) {
    return -1;
  }
  *out = nullptr;
  *count = 0;
  FFCOLINFO* flat = NewArray<FFCOLINFO>(pool, total);
  if (flat == nullptr) return -2;
  // The top level first, links kept; then, entry by entry, the lower levels of each entry
  // placed, until every entry is placed.
  int16_t result = CopyFFColInfo(pool, tree, top_count, flat, true);
  uint32_t placed = top_count;
  for (uint32_t visit = 0; result == 1 && visit < placed && placed < total; ++visit) {
    const FFCOLINFO& entry = flat[visit];
    if (entry.lower == nullptr || entry.lower_count == 0) continue;
    if (placed + entry.lower_count > total) {
      result = -1;  // the tree holds more entries than it says
      break;
    }
    result = CopyFFColInfo(pool, entry.lower, entry.lower_count, flat + placed, true);
    placed += entry.lower_count;
  }
  // The links point into the source tree; they never leave this function.
  ClearLinks(flat, total);
  if (result != 1) {
    FreeFFColInfo(pool, &flat, total);
    return result;
  }
  *out = flat;
  *count = total;
  return 1;
}

bool CheckFFColInfo(const FFCOLINFO* a, const FFCOLINFO* b, uint16_t count) {
  if (a == nullptr || b == nullptr) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const FFCOLINFO& x = a[i];
    const FFCOLINFO& y = b[i];
    if (x.name == nullptr || y.name == nullptr || !SameText(x.name, y.name)) return false;
    if (!SameText(x.short_name, y.short_name) || !SameText(x.second_text, y.second_text) ||
        !SameText(x.index_text, y.index_text)) {
      return false;
    }
    if (x.display_length != y.display_length || x.width != y.width ||
        x.back_digits != y.back_digits || x.front_digits != y.front_digits || x.type != y.type) {
      return false;
    }
  }
  return true;
}

int16_t SetColumnStartPos(FFCOLINFO* entries, uint16_t count) {
  if (entries == nullptr || count == 0) return -1;
  uint32_t start = 0;
  for (uint16_t i = 0; i < count; ++i) {
    entries[i].start_pos = start;
    start += entries[i].width;
  }
  return 1;
}

bool FreeFDBFileInfo(LPMEM* pool, FDBFILEINFO** array, uint16_t count) {
  if (pool == nullptr || array == nullptr || *array == nullptr) return false;
  for (uint16_t i = 0; i < count; ++i) {
    if ((*array)[i].name != nullptr) FreeStr(pool, &(*array)[i].name);
    if ((*array)[i].description != nullptr) FreeStr(pool, &(*array)[i].description);
  }
  MemFree(pool, *array, count * sizeof(FDBFILEINFO));
  *array = nullptr;
  return true;
}

}  // namespace merovane
