// The byte image of a whole DDF file (layout in fmt.h): built from definitions, and extended
// by one definition stream in place of the end sign.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storage/definition/ddf_fmt.h"

namespace merovane {

inline constexpr size_t kDDFTrailerSize = 100;

// The definitions' streams in the order given, the end sign, the index and the trailer. A class
// ID that code page 950 cannot hold has an empty index entry.
std::vector<std::byte> BuildDDFImage(std::span<const DDFFmt* const> definitions);

// `image` with `stream` (one definition of class ID `class_id`) written where the end sign
// was, followed by a new end sign, the old index with an entry for the new definition, and a
// new trailer. Nothing when the image's trailer or index is not sound.
std::optional<std::vector<std::byte>> AppendToDDFImage(std::span<const std::byte> image,
                                                       const char16_t* class_id,
                                                       std::span<const std::byte> stream);

// Replaces the file at native `path` with `image` through the temporary file beside it (the
// name with its last four characters replaced by "_TmpYLQP.tmp"): written, synced, renamed over
// the file in one step, under a lock on the folder that writers of the file take in turn. False
// leaves the old file as it was and no temporary file. Once the rename has happened the new
// content is in place and the result is true, even when making the directory entry durable then
// failed.
bool ReplaceDDFFile(const std::string& path, std::span<const std::byte> image);

// Replaces the file at native `path` with what `change` makes of its content (null when there is
// no file), as ReplaceDDFFile does, holding the writers' lock from the reading to the rename, so
// that no other writer's change comes in between and is lost. False, the old file left as it
// was, when the file cannot be read, `change` gives nothing or the write fails.
bool ChangeDDFFile(
    const std::string& path,
    const std::function<std::optional<std::vector<std::byte>>(const std::vector<std::byte>*)>&
        change);

// Whether `image` is a strict beginning of an empty DDF file (nothing, or fewer than its 108
// bytes): what a creator that wrote the file in place and stopped half-way left. It holds no
// definition.
bool IsCutEmptyDDFImage(std::span<const std::byte> image);

// Makes the file at native `path` an empty DDF file, whole from the first moment others can see
// it, when it is missing or cut short as IsCutEmptyDDFImage says. A file that another writer
// made meanwhile is left as it is. False when the file could not be made.
bool MakeEmptyDDFFile(const std::string& path);

}  // namespace merovane
