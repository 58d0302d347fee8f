/*
 * Formats a run's figures as aligned text for people and as JSON for later runs, and reads that
 * JSON back. Times are held in nanoseconds and divided by 1000 only for the printed tables.
 * ReadJson is no general parser: it depends on WriteJson putting the brackets and each figure on
 * lines of their own, so the two must change together. What it returns has names and times only,
 * which is why PrintGrowth takes whole_table from the current run.
 */
#include "bench/report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {
namespace {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

// Where `label` ends in `line`, or null.
const char* After(const std::string& line, const char* label) {
  const size_t at = line.find(label);
  return at == std::string::npos ? nullptr : line.c_str() + at + std::strlen(label);
}

bool NumberAfter(const std::string& line, const char* label, double* value) {
  const char* start = After(line, label);
  if (start == nullptr) return false;
  char* end = nullptr;
  *value = std::strtod(start, &end);
  // When strtod finds no number it leaves end at start; otherwise it stops by itself at the comma
  // or brace that follows.
  return end != start;
}

}  // namespace

void PrintTable(std::ostream& out, const std::vector<Figure>& figures) {
  char line[160];
  std::snprintf(line, sizeof line, "%-10s %14s %14s %10s %8s  %s\n", "name", "merovane us",
                "sqlite us", "ratio", "target", "");
  out << line;
  for (const Figure& f : figures) {
    const std::string target = f.target > 0 ? Fixed(f.target, 1) + "x" : "-";
    // The verdict uses the unrounded ratio: 1.996 against a target of 2 prints as 2.00x and still
    // counts as MISSED.
    std::snprintf(line, sizeof line, "%-10s %14s %14s %9sx %8s  %s\n", f.name.c_str(),
                  Fixed(f.merovane_ns / 1000, 3).c_str(), Fixed(f.sqlite_ns / 1000, 3).c_str(),
                  Fixed(f.ratio(), 2).c_str(), target.c_str(), f.met() ? "met" : "MISSED");
    out << line;
  }
}

void PrintFootprint(std::ostream& out, const Footprint& footprint) {
  out << "private memory, ledger open after a scan: merovane " << Fixed(footprint.merovane_mb, 1)
      << " MB, sqlite " << Fixed(footprint.sqlite_mb, 1) << " MB; limit "
      << Fixed(Footprint::kLimitMb, 0) << " MB  "
      << (footprint.merovane_mb < Footprint::kLimitMb ? "met" : "MISSED") << "\n";
}

void PrintGrowth(std::ostream& out, const std::vector<Figure>& figures,
                 const std::vector<Figure>& earlier, double rows_ratio, double limit) {
  char line[160];
  std::snprintf(line, sizeof line, "%-10s %14s %14s %10s %8s\n", "name", "merovane us",
                "earlier us", "growth", "limit");
  out << line;
  for (const Figure& f : figures) {
    for (const Figure& e : earlier) {
      // An earlier time of zero or less cannot be divided by, so that operation gets no line.
      if (e.name != f.name || e.merovane_ns <= 0) continue;
      double growth = f.merovane_ns / e.merovane_ns;
      // With ten times the rows, a scan that went from 1 ms to 12 ms has grown 12 times but only
      // 1.2 times per row, and 1.2 is held against the limit.
      if (f.whole_table && rows_ratio > 0) growth /= rows_ratio;
      std::snprintf(line, sizeof line, "%-10s %14s %14s %9sx %7sx  %s%s\n", f.name.c_str(),
                    Fixed(f.merovane_ns / 1000, 3).c_str(), Fixed(e.merovane_ns / 1000, 3).c_str(),
                    Fixed(growth, 2).c_str(), Fixed(limit, 1).c_str(),
                    growth <= limit ? "met" : "MISSED", f.whole_table ? ", per row" : "");
      out << line;
    }
  }
}

void WriteJson(std::ostream& out, const std::vector<Figure>& figures) {
  out << "[";
  for (size_t i = 0; i < figures.size(); ++i) {
    const Figure& f = figures[i];
    out << (i == 0 ? "\n" : ",\n") << "  {\"name\": " << Quoted(f.name)
        << ", \"merovane_ns\": " << Fixed(f.merovane_ns, 1)
        << ", \"sqlite_ns\": " << Fixed(f.sqlite_ns, 1) << "}";
  }
  out << "\n]\n";
}

bool ReadJson(std::istream& in, std::vector<Figure>* figures) {
  figures->clear();
  std::string line;
  if (!std::getline(in, line) || line != "[") return false;
  while (std::getline(in, line)) {
    if (line == "]") return true;
    // The operation names are plain words: no escapes to undo.
    Figure f;
    const char* name = After(line, "{\"name\": \"");
    const char* name_end = name != nullptr ? std::strchr(name, '"') : nullptr;
    if (name_end == nullptr || !NumberAfter(line, "\"merovane_ns\": ", &f.merovane_ns) ||
        !NumberAfter(line, "\"sqlite_ns\": ", &f.sqlite_ns)) {
      return false;
    }
    f.name.assign(name, name_end);
    figures->push_back(f);
  }
  // Input that ends before the closing bracket is refused, so a file cut short does not pass for a
  // whole run; figures then still holds the entries read so far.
  return false;
}

}  // namespace bench
