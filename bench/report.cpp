#include "bench/report.h"

#include <cstdio>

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

}  // namespace

void PrintTable(std::ostream& out, const std::vector<Figure>& figures) {
  char line[160];
  std::snprintf(line, sizeof line, "%-10s %14s %14s %10s %8s  %s\n", "name", "merovane us",
                "sqlite us", "ratio", "target", "");
  out << line;
  for (const Figure& f : figures) {
    const std::string target = f.target > 0 ? Fixed(f.target, 1) + "x" : "-";
    std::snprintf(line, sizeof line, "%-10s %14s %14s %9sx %8s  %s\n", f.name.c_str(),
                  Fixed(f.merovane_ns / 1000, 3).c_str(), Fixed(f.sqlite_ns / 1000, 3).c_str(),
                  Fixed(f.ratio(), 2).c_str(), target.c_str(), f.met() ? "met" : "MISSED");
    out << line;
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

}  // namespace bench
