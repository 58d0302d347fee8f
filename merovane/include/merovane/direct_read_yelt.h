// DirectReadYelt: the data definitions of one DDF file, read straight from the file, without
// an engine directory or a catalogue.
//
//   merovane::DirectReadYelt reader(u"/data/ledger.ddf");
//   for (DDFStruct d = reader.ReadFirstSchema(); !d.ClassID.empty();
//        d = reader.ReadNextSchema(d.ClassID)) { ... }
//
// The file is read once, when the reader is made (a missing file is created as an empty DDF
// file; a file that may only be read is read all the same); later changes to it are not seen.
// Walks keep no cursor: each step starts from the class ID passed, which need not be in the
// file. Class IDs are ordered by UTF-16 code unit.
//
// Every read returns a definition record and reports no status: a read that finds nothing
// returns the record in its default state (empty texts and lists, Version 0). A definition
// holding a column type the host cannot show comes back the same way, as does one that the file
// ends inside or is damaged in (it may lack columns or keys), which walks pass over. Column types
// are those of QGDataBase (database.h); unlike its ReadDDF, a reader shows an encrypted column too,
// as its plain type with `encrypted` set.
//
// One thread at a time uses a reader.
#pragma once

#include <memory>
#include <string>

#include "kestrion/db_records.h"
#include "kestrion/export.h"

namespace merovane {

class FMT;
class DDFFmt;

using AbstractConnector::DBConnection::DDFStruct;

class KESTRION_EXPORT DirectReadYelt {
 public:
  // The file name is used as given.
  explicit DirectReadYelt(const std::u16string& yeltDDFFileName);
  ~DirectReadYelt();
  DirectReadYelt(const DirectReadYelt&) = delete;
  DirectReadYelt& operator=(const DirectReadYelt&) = delete;

  // The definition with exactly this class ID.
  DDFStruct ReadSchema(const std::u16string& classID) const;
  // The definition with the smallest class ID.
  DDFStruct ReadFirstSchema() const;
  // The definition with the greatest class ID below `classID`.
  DDFStruct ReadPerviousSchema(const std::u16string& classID) const;
  // The definition with the smallest class ID above `classID`.
  DDFStruct ReadNextSchema(const std::u16string& classID) const;
  // The definition with the greatest class ID.
  DDFStruct ReadLastSchema() const;

 private:
  enum class Step { kNext, kPrevious };
  // The definition found by one walk step from `classID`.
  DDFStruct Walk(Step step, const std::u16string& classID) const;
  // Fills `record` from `ddf`; false when it holds an unsupported type or the fill failed.
  static bool DDFMtConvertDDFStruct(const DDFFmt* ddf, DDFStruct* record,
                                    const std::u16string& classID);

  std::unique_ptr<FMT> fmt_;  // null when it could not be built
};

}  // namespace merovane
