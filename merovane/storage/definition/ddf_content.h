// Reading one definition from a definition stream into a given DDFFmt, for the copy and edit
// operations that build a definition from bytes rather than load a file.
#pragma once

#include <cstddef>
#include <span>

#include "storage/definition/ddf_fmt.h"

namespace merovane {

enum class ContentOthers {
  // Build, description, remark and every other item become reserved items under their tags
  // (read again from a written stream they are the header texts once more); a field
  // description goes onto the field that the next column ID opens.
  kKeepAsReserved,
  kPassOver,  // they are left out
};

enum class ContentEnd {
  kNone,        // neither key entries nor an end sign were read
  kKeyEntries,  // a key-entries item was read, but no end sign
  kEndSign,
};

// Reads class ID (1), table ID (2), version (3), column ID (9, each opening a new field),
// field attributes (10), key sets (11, 12) up to the end sign (13) or a second class ID; every
// other item is kept or passed over as `others` says. An item that runs past the stream ends
// the read as kNone.
ContentEnd ReadDDFContent(std::span<const std::byte> stream, DDFFmt* ddf, ContentOthers others);

}  // namespace merovane
