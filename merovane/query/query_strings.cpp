// Pool and heap texts, blank tests and 32-bit value arrays.
#include "query/query_strings.h"

#include <cstring>
#include <new>

#include "foundation/memory/lpmem.h"

namespace merovane {
namespace {

// Builds and frees short C texts, tests them for blanks, and grows or shrinks arrays of 32-bit
// values by one element. Both CreateStr forms and both ConcateStr forms get their block from
// PoolCopy or HeapCopy, and the matching FreeStr must give it back. The pool is told the size on
// release, so a text's size is measured again at that point and an array's is worked out from the
// caller's count. The array functions build a complete replacement before they release the old
// block, so the caller has to keep the count in step with each result of 1.
uint32_t SizeOf(const char* text) { return static_cast<uint32_t>(std::strlen(text) + 1); }

char* PoolCopy(LPMEM* pool, const char* left, size_t left_length, const char* right,
               size_t right_length) {
  auto* text =
      static_cast<char*>(MemAlloc(pool, static_cast<uint32_t>(left_length + right_length + 1)));
  if (text == nullptr) return nullptr;
  std::memcpy(text, left, left_length);
  std::memcpy(text + left_length, right, right_length);
  return text;  // The pool's block is zero-filled, so the text is terminated.
}

char* HeapCopy(const char* left, size_t left_length, const char* right, size_t right_length) {
  // The non-throwing new returns null when memory runs out, which the callers turn into -2. The
  // block is not zero-filled as the pool's is, so the terminator is written by hand.
  char* text = new (std::nothrow) char[left_length + right_length + 1];
  if (text == nullptr) return nullptr;
  std::memcpy(text, left, left_length);
  std::memcpy(text + left_length, right, right_length);
  text[left_length + right_length] = '\0';
  return text;
}

}  // namespace

int16_t CreateStr(LPMEM* pool, const char* source, char** out) {
  if (pool == nullptr || source == nullptr || out == nullptr) return -1;
  if (source[0] == '\0') return 0;
  char* text = PoolCopy(pool, source, std::strlen(source), "", 0);
  if (text == nullptr) return -2;
  *out = text;
  return 1;
}

int16_t CreateStr(const char* source, char** out) {
  if (source == nullptr || out == nullptr) return -1;
  if (source[0] == '\0') return 0;
  char* text = HeapCopy(source, std::strlen(source), "", 0);
  if (text == nullptr) return -2;
  *out = text;
  return 1;
}

int16_t FreeStr(LPMEM* pool, char** text) {
  if (text == nullptr || *text == nullptr) return -1;
  // The size is taken from the text as it stands now, so a text cut short in place would be given
  // back with a smaller size than it was allocated with.
  MemFree(pool, *text, SizeOf(*text));
  *text = nullptr;
  return 1;
}

int16_t FreeStr(char** text) {
  if (text == nullptr || *text == nullptr) return -1;
  delete[] * text;
  *text = nullptr;
  return 1;
}

int16_t ConcateStr(LPMEM* pool, const char* left, const char* right, char** out) {
  if (pool == nullptr || out == nullptr) return -1;
  if (left == nullptr && right == nullptr) {
    *out = nullptr;
    return -1;
  }
  // strlen and memcpy need real pointers, so a null side becomes "". Two empty sides still
  // allocate a text holding just the terminator and give 1, where CreateStr gives 0.
  if (left == nullptr) left = "";
  if (right == nullptr) right = "";
  char* text = PoolCopy(pool, left, std::strlen(left), right, std::strlen(right));
  if (text == nullptr) return -2;
  *out = text;
  return 1;
}

int16_t ConcateStr(const char* left, const char* right, char** out) {
  if (out == nullptr) return -1;
  if (left == nullptr && right == nullptr) {
    *out = nullptr;
    return -1;
  }
  if (left == nullptr) left = "";
  if (right == nullptr) right = "";
  char* text = HeapCopy(left, std::strlen(left), right, std::strlen(right));
  if (text == nullptr) return -2;
  *out = text;
  return 1;
}

bool IsStringEmpty(const char* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    // A terminator inside the range counts as a character that is not blank, so the result is then
    // false.
    if (text[i] != ' ') return false;
  }
  return true;
}

bool IsStringEmpty(const char* text) {
  if (text == nullptr) return true;
  for (; *text != '\0'; ++text) {
    if (*text != ' ') return false;
  }
  return true;
}

int16_t InsertDataArray(uint32_t** array, uint32_t count, uint32_t value, uint32_t position,
                        LPMEM* pool, uint32_t* inserted_at) {
  // A null *array is accepted with a count of 0, which is how the first value is inserted.
  if (array == nullptr || pool == nullptr || (count > 0 && *array == nullptr)) return -1;
  auto* grown = static_cast<uint32_t*>(MemAlloc(pool, (count + 1) * sizeof(uint32_t)));
  if (grown == nullptr) return -2;
  if (position > count) position = count;
  if (count > 0) {
    // Inserting 6 at position 1 of {5, 7, 9} copies one value, then two values to index 2, leaving
    // index 1 free: {5, 6, 7, 9}.
    std::memcpy(grown, *array, position * sizeof(uint32_t));
    std::memcpy(grown + position + 1, *array + position, (count - position) * sizeof(uint32_t));
    MemFree(pool, *array, count * sizeof(uint32_t));
  }
  grown[position] = value;
  *array = grown;
  if (inserted_at != nullptr) *inserted_at = position;
  return 1;
}

int16_t DeleteDataArray(uint32_t** array, uint32_t count, uint32_t position, LPMEM* pool,
                        uint32_t* removed) {
  if (array == nullptr || *array == nullptr || count == 0 || pool == nullptr) return -1;
  if (position >= count) position = count - 1;
  uint32_t* shrunk = nullptr;
  if (count > 1) {
    shrunk = static_cast<uint32_t*>(MemAlloc(pool, (count - 1) * sizeof(uint32_t)));
    // The old array has not been touched yet, so it stays valid on this return.
    if (shrunk == nullptr) return -2;
    std::memcpy(shrunk, *array, position * sizeof(uint32_t));
    std::memcpy(shrunk + position, *array + position + 1,
                (count - position - 1) * sizeof(uint32_t));
  }
  // The value has to be read before MemFree gives the old block back.
  if (removed != nullptr) *removed = (*array)[position];
  MemFree(pool, *array, count * sizeof(uint32_t));
  *array = shrunk;
  return 1;
}

}  // namespace merovane
