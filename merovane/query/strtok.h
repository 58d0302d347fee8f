// STRTOK: a cursor over an 8-bit text that reads up to the next character of a chosen
// separator set and reports which separator ended the read.
//
// The parser switches separator sets from one read to the next, steps back one read, jumps to
// a saved position or peeks at the next non-blank character. The text is not copied and must
// outlive the tokenizer; the tokenizer and its separator copy come from the caller's pool, and
// the caller passes the same pool to every call. A double-byte character is read whole: its
// second byte is never a separator.
//
// Characters are reported as signed 8-bit values widened to 32 bits.
#pragma once

#include <cstdint>

namespace merovane {

struct LPMEM;

struct STRTOK {
  uint8_t mode;  // 1: blanks and tabs are kept in tokens; else they are left out
  const char* text;
  uint32_t length;
  char* separators;  // pool copy of the default set
  uint32_t separator_count;
  uint32_t position;  // reaches length + 1 once the end of the text was read
  uint32_t undo;      // position before the last read or move; 0: nothing to undo
};

// Null for a null pool, text or separator set, or no memory.
STRTOK* STRTOKInit(LPMEM* pool, const char* text, const char* separators, uint8_t mode);
bool STRTOKDestroy(LPMEM* pool, STRTOK* tok);
// One read with `separators` (null: the default set): the break character, 0 when the read
// ended at the end of the text, -1 when nothing could be read (the token would not fit, or the
// end was already read).
int32_t STRTOKGetNext(LPMEM* pool, STRTOK* tok, char* token, uint32_t size, const char* separators);
bool STRTOKUndo(STRTOK* tok);
bool STRTOKMovePointer(STRTOK* tok, int32_t move);
uint32_t STRTOKGetPointerPos(const STRTOK* tok);
bool STRTOKRestorePointerPos(STRTOK* tok, uint32_t position);
// The next non-blank character (the cursor moves past it), or -1 at the end.
int32_t STRTOKGetNextChar(STRTOK* tok);
// The same without moving.
int32_t STRTOKCheckNextChar(const STRTOK* tok);
// One read from `position`: the token, the run length (every character examined, the break
// and left-out blanks included) and the break character.
bool STRTOKGetBreakPt(const char* text, uint32_t length, uint32_t position, const char* separators,
                      uint32_t separator_count, char* token, uint32_t size, uint32_t* run,
                      int32_t* brk, uint8_t mode);
// Replaces *text with a pool copy of `source`; false for a null pool or source, or when the
// old text could not be freed.
bool STRTOKCreateStr(LPMEM* pool, char** text, const char* source);
// Frees *text (its length + 1 bytes) and nulls it; false when there was nothing to free.
bool STRTOKFreeStr(LPMEM* pool, char** text);

}  // namespace merovane
