// The entries of a tag in tree order, gathered from the rows for a rebuild or a check.
//
// An entry is a record of the key's bytes followed by the row number, big-endian, so that
// ordering whole records byte by byte orders them as a tree does: by key, then by row number.
// Sort() orders the records most significant byte first: a pass counts the byte at the current
// depth and moves each record to its byte's bucket, then each bucket goes on from the next byte;
// a bucket small enough to sit in the cache is sorted by comparison, and so is one that a pass
// would hardly split. Every record is read and moved a few times in order, where a comparison
// sort of the whole table would reach the keys at random some log n times each: at a million
// rows that missed the cache on nearly every comparison and cost far more per row than at a
// hundred thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::xbase {

class EntryList {
 public:
  explicit EntryList(uint32_t key_length) : key_length_(key_length), stride_(key_length + 4) {}

  uint32_t key_length() const { return key_length_; }
  size_t size() const { return records_.size() / stride_; }
  void Reserve(size_t entries) { records_.reserve(entries * stride_); }

  // Room for the key of a new entry of row `recno`, key_length() bytes, valid until the next
  // Add.
  uint8_t* Add(uint32_t recno);
  void Sort();

  const uint8_t* key(size_t i) const { return records_.data() + i * stride_; }
  uint32_t recno(size_t i) const;

  // The keys back to back and the row numbers, as the tree build takes them; the list is left
  // empty.
  void Split(std::vector<uint8_t>* keys, std::vector<uint32_t>* recnos);

 private:
  uint32_t key_length_;
  uint32_t stride_;
  std::vector<uint8_t> records_;
};

}  // namespace platform::xbase
