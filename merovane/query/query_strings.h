// Texts the query language owns: pool copies that are freed with their length plus terminator.
//
// Every pool form allocates with MemAlloc and frees with MemFree; the heap forms use the
// general heap (new[] and delete[]). A function that fails leaves its out pointer as it was
// unless said otherwise.
#pragma once

#include <cstdint>

namespace merovane {

struct LPMEM;

// Copies `source` into the pool. 1 copied; 0 the source is empty (nothing is allocated and *out
// is left as it was); -1 a null pool, source or out pointer; -2 no memory. An earlier text in
// *out is not freed.
int16_t CreateStr(LPMEM* pool, const char* source, char** out);
int16_t CreateStr(const char* source, char** out);

// Frees *text with its current length plus terminator as size and nulls the pointer. 1, or -1
// when the pointer or the text is null.
int16_t FreeStr(LPMEM* pool, char** text);
int16_t FreeStr(char** text);

// A new text of left followed by right (a null side counts as empty). 1; -1 a null pool or out
// pointer, or both sides null (*out then becomes null); -2 no memory.
int16_t ConcateStr(LPMEM* pool, const char* left, const char* right, char** out);
int16_t ConcateStr(const char* left, const char* right, char** out);

// True when the first `length` characters are all blanks (a length of 0 gives true).
bool IsStringEmpty(const char* text, uint32_t length);
// True when the text is empty or holds only blanks.
bool IsStringEmpty(const char* text);

// Inserts `value` at `position` (beyond the end: appended) into a pool array of `count` values,
// which is replaced by a new one; *inserted_at, when given, receives the position. 1, or -2.
int16_t InsertDataArray(uint32_t** array, uint32_t count, uint32_t value, uint32_t position,
                        LPMEM* pool, uint32_t* inserted_at);
// Removes the value at `position` (at or beyond the end: the last one) from a pool array of
// `count` values, which is replaced by a new one (null when it becomes empty); *removed, when
// given, receives the value. 1; -1 a null array pointer or a count of 0; -2 no memory.
int16_t DeleteDataArray(uint32_t** array, uint32_t count, uint32_t position, LPMEM* pool,
                        uint32_t* removed);

}  // namespace merovane
