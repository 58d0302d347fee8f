// The copy of a definition file's definitions into the definition tables of an engine
// directory's catalogue (YELT, YELT_H_D, YELT_DDF, YELT_KEY in <engine>/master).
//
// Per definition: a YELT header row (using count 0), a YELT_H_D row per reserved item, a
// YELT_DDF row per field and a YELT_KEY row per key set. Raw description and reserved bytes
// longer than their field are stored cut to it, and their length column holds the count
// stored. A type code that Col_Type cannot hold is stored as 0, which is no type. The
// catalogue holds a class ID padded with blanks and a reserved item by its tag, each once: a
// definition whose class ID differs from an earlier one's in trailing blanks alone, and a
// reserved item of a tag its definition has already, are left out.
#pragma once

#include <functional>
#include <span>

#include "storage/definition/ddf_fmt.h"

namespace merovane {

// Checks first that every row of every definition fits the catalogue, then writes them:
// replacing what the four tables hold (bUpdateOnly false) or adding the rows whose keys they
// lack (true). False, with nothing written, when a row does not fit or a table cannot be
// opened; false also when a write fails. `before_writing`, when given, runs once the tables
// are open and held, just before the first write; when it gives false nothing is written.
bool CopyToCatalogue(const char16_t* pEngineDir, std::span<const DDFFmt* const> definitions,
                     bool bUpdateOnly, const std::function<bool()>& before_writing = {});

}  // namespace merovane
