#include "journal.h"

#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace soak {

Model Model::Load(const std::string& path, std::optional<Intent>* open, std::string* error) {
  Model model;
  open->reset();
  std::ifstream in(path);
  std::vector<std::pair<std::string, bool>> lines;  // each line, and whether a newline ended it
  for (std::string line; std::getline(in, line);) lines.emplace_back(line, !in.eof());
  bool cut = false;  // the last line was cut short by a kill
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& [line, whole] = lines[i];
    model.open_line_ = !whole;
    // The mark that voids the line before it. That line was cut short by a kill and closed by
    // the next start: it may read as a whole line ("A 12 2" of "A 12 2500"), but its
    // operation never began, for the worker starts one only once the whole line is written.
    if (line == "~") {
      *error = "a stray cut mark in " + path;
      return model;
    }
    if (i + 1 < lines.size() && lines[i + 1].first == "~") {
      ++i;
      model.open_line_ = !lines[i].second;
      continue;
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
      if (i + 1 < lines.size()) {
        *error = "a cut line in the middle of " + path;
        return model;
      }
      cut = true;  // the next start closes it and marks it void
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

Journal::Journal(const std::string& path, const Model& model) {
  namespace os = platform::os;
  if (os::File::Open(path, os::OpenMode::kOpenOrCreate, &file_) != os::kOk ||
      file_.Size(&end_) != os::kOk) {
    throw std::runtime_error("cannot open the journal " + path);
  }
  if (model.open_line()) Write("\n");
  if (model.cut_at_end()) Write("~\n");
}

void Journal::Begin(const Intent& intent) {
  Write(std::string(1, static_cast<char>(intent.op)) + " " + std::to_string(intent.seq) + " " +
        std::to_string(intent.amount) + "\n");
}

void Journal::Acknowledge() { Write("K\n"); }
void Journal::Abandon() { Write("X\n"); }

// One write of a whole line at the end. A kill may still cut it short (a write that crosses a
// page can stop between pages); the next start marks such a line void. Nothing here syncs: a
// killed process's writes stay in the page cache.
void Journal::Write(const std::string& line) {
  if (file_.WriteAt(end_, std::as_bytes(std::span(line))) != platform::os::kOk) {
    throw std::runtime_error("cannot write the journal");
  }
  end_ += line.size();
}

}  // namespace soak
