#include "journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace soak {

Model Model::Load(const std::string& path, std::optional<Intent>* open, std::string* error) {
  Model model;
  open->reset();
  std::ifstream in(path);
  std::string line;
  bool cut = false;  // the line before was cut short by a kill
  while (std::getline(in, line)) {
    const bool whole = !in.eof();  // it ended in a newline
    model.open_line_ = !whole;
    if (line == "~") {  // the mark that voids a cut line
      if (!cut) {
        *error = "a stray cut mark in " + path;
        return model;
      }
      cut = false;
      continue;
    }
    if (cut) {
      *error = "a cut line in the middle of " + path;
      return model;
    }
    if (line == "K" || line == "X") {
      if (!open->has_value()) {
        *error = "a resolution without an intent in " + path;
        return model;
      }
      if (line == "K") {
        model.Apply(**open);
        ++model.acknowledged_;
      }
      open->reset();
      continue;
    }
    std::istringstream fields(line);
    char op = 0;
    Intent intent{};
    if (!whole || !(fields >> op >> intent.seq >> intent.amount) ||
        (op != 'A' && op != 'U' && op != 'D')) {
      // A kill may cut a line short. Its operation never began: the worker starts one only
      // once the whole line is written.
      cut = true;
      continue;
    }
    if (open->has_value()) {
      *error = "two open intents in " + path;
      return model;
    }
    intent.op = static_cast<Op>(op);
    *open = intent;
    if (intent.op == Op::kAppend) model.next_seq_ = std::max(model.next_seq_, intent.seq);
  }
  model.cut_at_end_ = cut;
  return model;
}

void Model::Apply(const Intent& intent) {
  if (intent.op == Op::kDelete) {
    live_.erase(intent.seq);
  } else {
    live_[intent.seq] = intent.amount;
  }
  if (intent.op == Op::kAppend) next_seq_ = std::max(next_seq_, intent.seq);
}

Journal::Journal(const std::string& path, const Model& model)
    : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
  if (fd_ < 0) throw std::runtime_error("cannot open the journal " + path);
  if (model.open_line()) Write("\n");
  if (model.cut_at_end()) Write("~\n");
}

Journal::~Journal() { close(fd_); }

void Journal::Begin(const Intent& intent) {
  Write(std::string(1, static_cast<char>(intent.op)) + " " + std::to_string(intent.seq) + " " +
        std::to_string(intent.amount) + "\n");
}

void Journal::Acknowledge() { Write("K\n"); }
void Journal::Abandon() { Write("X\n"); }

// One write of a whole line. A kill may still cut it short (a write that crosses a page can stop
// between pages); the next start marks such a line void. Nothing here syncs: a killed
// process's writes stay in the page cache.
void Journal::Write(const std::string& line) {
  if (write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    throw std::runtime_error("cannot write the journal");
  }
}

}  // namespace soak
