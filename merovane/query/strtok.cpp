/*
 * Splits a text into tokens with a cursor whose separators may change from read to read.
 * STRTOKGetBreakPt does the scanning and knows nothing of the cursor; STRTOKGetNext picks the
 * separator set, calls it and moves the position on by the run it reports. Reads and moves save
 * the old position for one STRTOKUndo, while the single-character calls and
 * STRTOKRestorePointerPos leave that saved position alone. The string helpers at the end also
 * serve other parts of the parser.
 */
#include "query/strtok.h"

#include <cstring>

#include "foundation/memory/lpmem.h"
#include "query/dbcs.h"

namespace merovane {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The cast through signed char makes bytes from 0x80 up negative on every platform, whatever the
// sign of plain char: 0xC4 gives -60.
int32_t Widen(char c) { return static_cast<int32_t>(static_cast<signed char>(c)); }

// The first non-blank position at or after `from`.
uint32_t SkipBlanks(const STRTOK* tok, uint32_t from) {
  while (from < tok->length && IsBlank(tok->text[from])) ++from;
  return from;
}

}  // namespace

STRTOK* STRTOKInit(LPMEM* pool, const char* text, const char* separators, uint8_t mode) {
  if (pool == nullptr || text == nullptr || separators == nullptr) return nullptr;
  // The position, the undo position and the separator pointer are not set here, so this relies on
  // the pool handing out zeroed memory. STRTOKCreateStr would otherwise try to free a stray
  // pointer.
  auto* tok = static_cast<STRTOK*>(MemAlloc(pool, sizeof(STRTOK)));
  if (tok == nullptr) return nullptr;
  tok->mode = mode;
  tok->text = text;
  tok->length = static_cast<uint32_t>(std::strlen(text));
  if (!STRTOKCreateStr(pool, &tok->separators, separators)) {
    STRTOKDestroy(pool, tok);
    return nullptr;
  }
  tok->separator_count = static_cast<uint32_t>(std::strlen(separators));
  return tok;
}

bool STRTOKDestroy(LPMEM* pool, STRTOK* tok) {
  if (pool == nullptr || tok == nullptr) return false;
  STRTOKFreeStr(pool, &tok->separators);
  MemFree(pool, tok, sizeof(STRTOK));
  return true;
}

bool STRTOKGetBreakPt(const char* text, uint32_t length, uint32_t position, const char* separators,
                      uint32_t separator_count, char* token, uint32_t size, uint32_t* run,
                      int32_t* brk, uint8_t mode) {
  // The size limit applies to the bytes examined, not to those kept: reading " a b," in mode 0
  // needs a size of 5, although the token is just "ab".
  uint32_t examined = 0;
  uint32_t kept = 0;
  // The index may reach length, where the end of the text is read as a '\0' that breaks the token.
  // Reading "a,b" from 2 examines 'b' and that end, a run of 2, which puts the cursor at 4, one
  // past the length.
  for (uint32_t i = position; i <= length;) {
    const char c = i < length ? text[i] : '\0';
    const uint32_t step = i < length ? static_cast<uint32_t>(CharBytes(text, i, length)) : 1;
    // The token must keep room for its terminator, also after a double-byte character.
    if (examined + step > size) return false;
    examined += step;
    if (step == 1 && (c == '\0' || std::memchr(separators, c, separator_count) != nullptr)) {
      token[kept] = '\0';
      *run = examined;
      *brk = Widen(c);
      return true;
    }
    if (mode == 1 || !IsBlank(c)) {
      std::memcpy(token + kept, text + i, step);
      kept += step;
    }
    i += step;
  }
  return false;
}

int32_t STRTOKGetNext(LPMEM* pool, STRTOK* tok, char* token, uint32_t size,
                      const char* separators) {
  if (pool == nullptr || tok == nullptr || token == nullptr || size == 0) return -1;
  // A position equal to the length can still be read: it gives an empty token and 0, and the read
  // after that gives -1.
  if (tok->position > tok->length) return -1;
  const char* set = separators != nullptr ? separators : tok->separators;
  const uint32_t count =
      separators != nullptr ? static_cast<uint32_t>(std::strlen(separators)) : tok->separator_count;
  uint32_t run = 0;
  int32_t brk = -1;
  if (!STRTOKGetBreakPt(tok->text, tok->length, tok->position, set, count, token, size, &run, &brk,
                        tok->mode))
    return -1;
  // The cursor changes after a successful scan and not before, so a token that did not fit can be
  // read again with a larger buffer.
  tok->undo = tok->position;
  tok->position += run;
  return brk;
}

bool STRTOKUndo(STRTOK* tok) {
  if (tok == nullptr || tok->undo == 0) return false;
  tok->position = tok->undo;
  tok->undo = 0;
  return true;
}

bool STRTOKMovePointer(STRTOK* tok, int32_t move) {
  if (tok == nullptr) return false;
  // The sum is formed in 64 bits so that a move to before the start shows as negative instead of
  // wrapping. The length itself is a valid target, and the next read from there gives an empty
  // token.
  const int64_t target = static_cast<int64_t>(tok->position) + move;
  if (target < 0 || target > tok->length) return false;
  tok->undo = tok->position;
  tok->position = static_cast<uint32_t>(target);
  return true;
}

uint32_t STRTOKGetPointerPos(const STRTOK* tok) { return tok == nullptr ? 0 : tok->position; }

bool STRTOKRestorePointerPos(STRTOK* tok, uint32_t position) {
  // Unlike a move, a restore does not accept the end of the text as a target.
  if (tok == nullptr || position >= tok->length) return false;
  tok->position = position;
  return true;
}

int32_t STRTOKGetNextChar(STRTOK* tok) {
  if (tok == nullptr) return -1;
  const uint32_t at = SkipBlanks(tok, tok->position);
  if (at >= tok->length) return -1;
  tok->position = at + 1;
  return Widen(tok->text[at]);
}

int32_t STRTOKCheckNextChar(const STRTOK* tok) {
  if (tok == nullptr) return -1;
  const uint32_t at = SkipBlanks(tok, tok->position);
  return at >= tok->length ? -1 : Widen(tok->text[at]);
}

bool STRTOKCreateStr(LPMEM* pool, char** text, const char* source) {
  if (pool == nullptr || text == nullptr || source == nullptr) return false;
  // The old text is released before the source is read, so the source must not point into it. If
  // the allocation then fails, *text stays null.
  if (*text != nullptr && !STRTOKFreeStr(pool, text)) return false;
  const size_t length = std::strlen(source);
  auto* copy = static_cast<char*>(MemAlloc(pool, static_cast<uint32_t>(length + 1)));
  if (copy == nullptr) return false;
  std::memcpy(copy, source, length + 1);
  *text = copy;
  return true;
}

bool STRTOKFreeStr(LPMEM* pool, char** text) {
  if (pool == nullptr || text == nullptr || *text == nullptr) return false;
  // The block size is worked out from the text, so a pool string that was shortened in place would
  // be given back with the wrong size.
  MemFree(pool, *text, static_cast<uint32_t>(std::strlen(*text) + 1));
  *text = nullptr;
  return true;
}

}  // namespace merovane
