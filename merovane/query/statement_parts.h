// The free helpers of the statement parse: names and marks, levels, the value reader, range
// classification, value forms, commands, and the text passes of a statement. They work on the
// item working data of zepl_parser.h.
#pragma once

#include <cstdint>

#include "query/zepl_parser.h"

namespace merovane {

struct LPMEM;
struct STRTOK;

// Names and marks: takes '!' (hide), '~' (reserve) and '%' (display) out of a name. A second
// display mark in the statement, or one on a command keyword, fails.
bool ffpCheckColName(char* name, uint8_t* hide, uint8_t* display, bool* display_used,
                     bool* reserve);
// A correct new name of a rename clause: a letter, then letters, digits, '-' and '_'.
bool ffIsCorrect(const char* name);
// True when the text holds neither '<' nor '>'.
bool ffpIsNormalContent(const char* text);

// Reads and blanks the level ('@', '?'s, a number 1 to 99) of a range text. *start and
// *length must be 0 on entry; they stay 0 when there is no level.
bool ffpAnalyLevel(char* text, uint32_t* start, uint32_t* length);

// The value reader: one value (quoted, E'exact' or unquoted) up to one of `separators`. The
// break character, 0 at the end of the text, -1 on failure.
int32_t ffpGetText(LPMEM* pool, STRTOK* tok, char* buffer, uint32_t size, const char* separators,
                   uint8_t* exact, uint8_t* quoted);
// Classifies a range into its link and comparison flag.
bool ffpCheckAndConvertSyntax(LPMEM* pool, ItemWork* work, bool range, int32_t brk,
                              bool date_parser, uint8_t comparison);

// Value forms.
bool FFP_IsSpecialDateFormat_2(const char* text, int32_t* date_number);
int32_t GetMaxDay_by_YearMonth(int32_t year, int32_t month);
bool FFP_CheckQuestionMark(const char* text);
bool FFP_RemoveQuestionMark(char* text);

// Commands.
int16_t ffpCheckCmdType(const char* name, uint8_t* cmd_type);
int32_t ffpGetCmdContent(const char* text, char* buffer, uint32_t size, int32_t* last_comma);
int32_t ffpGetCmdContent_Top(const char* text, char* buffer, uint32_t size);
bool FFP_AnalyTopCmdContent(LPMEM* pool, const char* content, char* expression, uint32_t size,
                            int32_t* count);

// Text passes of a statement and of the whole query.
bool ffpCvntQryStmtContent(LPMEM* pool, char* text);
int16_t ffpRepackQueryStr(CAlias_Interface* alias, LPMEM* pool, const char* text, char** out);
int16_t ffpRepackShowHideStr(LPMEM* pool, char** text);
bool ffpMemStrcat(LPMEM* pool, char** text, const char* tail);
int16_t FFP_CheckSubCol(const QRYSTMT* previous, const QRYSTMT* next);

// Periphery.
int16_t FFP_RemoveStartEnd(LPMEM* pool, const QRYSTMT* stmt, QRYSTMT** copy, uint32_t position,
                           bool drop_empty, bool remove, bool* no_change);
int16_t FFP_QRYINFO_RemoveStartEnd(LPMEM* pool, const QRYINFO* source, QRYINFO* target,
                                   bool drop_empty, bool remove, int32_t* state);
int32_t AnalyRange(char* text, ItemWork* work);
bool ffpIsContentData(const char* text);
bool ffpCvntDateContent(LPMEM* pool, char* text);
int32_t FFP_CheckQueryStrStatus(const char* text);
bool FFP_NormalizeQueryStr(LPMEM* pool, const char* text, char** out);

// Internal steps shared by the parse files.
// A deep copy of a range in the pool: its texts and segment tables. False, with nothing left
// allocated and the target zeroed, when memory runs out.
bool CopyRangeRecord(LPMEM* pool, const QRYRANGE& source, QRYRANGE* target);
void ClearRange(ItemWork* work);
bool IsRangeSeparator(int32_t c);
// Removes the level characters ('@', its '?'s and digits) from a field.
void RemoveLevel(char* field);

}  // namespace merovane
