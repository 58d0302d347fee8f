// What a soak worker has been told: each worker owns the rows whose SEQ it chose, and keeps a
// journal of what it meant to do and what the store acknowledged.
//
// Before an operation the worker writes its intent; after the store returns, it writes "K".
// A kill between the two leaves an open intent, which the next start resolves by looking at
// the row: the store must then hold either the state before the intent or the state after it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/os/file.h"

namespace soak {

enum class Op : char { kAppend = 'A', kUpdate = 'U', kDelete = 'D' };

struct Intent {
  Op op;
  int64_t seq;
  int64_t amount;  // the new AMOUNT of an append or update
};

// The state of a worker's rows: SEQ to AMOUNT for the live ones.
class Model {
 public:
  // Replays a journal. An open intent at the end is returned in `open` and not applied.
  static Model Load(const std::string& path, std::optional<Intent>* open, std::string* error);
  void Apply(const Intent& intent);
  const std::map<int64_t, int64_t>& live() const { return live_; }
  int64_t next_seq() const { return next_seq_; }
  int64_t acknowledged() const { return acknowledged_; }
  bool cut_at_end() const { return cut_at_end_; }  // the last line was cut short
  bool open_line() const { return open_line_; }    // the journal ends without a newline

 private:
  std::map<int64_t, int64_t> live_;
  int64_t next_seq_ = 0;  // the highest SEQ ever appended; new ones go above it
  int64_t acknowledged_ = 0;
  bool cut_at_end_ = false;
  bool open_line_ = false;
};

// Appends lines to a journal; each line reaches the file before Write returns.
class Journal {
 public:
  // Continues the journal that `model` was loaded from: a line cut short at its end is first
  // closed and marked void.
  Journal(const std::string& path, const Model& model);
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  void Begin(const Intent& intent);
  void Acknowledge();  // the open intent took effect
  void Abandon();      // the open intent did not take effect

 private:
  void Write(const std::string& line);
  platform::os::File file_;
  uint64_t end_ = 0;  // where the next line goes: this process alone appends
};

}  // namespace soak
