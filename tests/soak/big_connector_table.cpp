// The check of a table beyond 4 GB through Merovane's public classes: a catalogue definition
// with one wide text column, rows written through a cursor, then the table reopened on a new
// connection, walked in key order and read by key, the rows past the 4 GB mark rewritten and
// deleted, the index validated and rebuilt, and everything checked again on a third opening.
#include "big_connector_table.h"

#include <merovane/connector.h>
#include <merovane/data_table.h>
#include <merovane/database.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/os/utf.h"

namespace big_table {
namespace {

using merovane::ColumnType;
using merovane::QzAccess;

constexpr const char16_t* kDatabase = u"big";
constexpr const char16_t* kTable = u"WIDE";
constexpr int32_t kN = 0, kBody = 1;
// Characters of the text column; the table stores them as UTF-16, two bytes each.
constexpr uint32_t kWidth = 30000;

void Check(const char* what, QzAccess status) {
  if (status != QzAccess::Success) {
    throw std::runtime_error(std::string("big_table: ") + what + ": " +
                             Kestrion::QzAccessName(status));
  }
}

// Row n's text: characters that differ from row to row and along the row, some beyond ASCII,
// ended by a letter (trailing blanks do not survive).
std::u16string Body(uint32_t n) {
  std::u16string text(kWidth, u' ');
  uint64_t x = n * 0x9e3779b97f4a7c15ull + 1;
  for (uint32_t i = 0; i < kWidth; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const uint32_t pick = static_cast<uint32_t>(x % 64);
    text[i] = pick < 52 ? static_cast<char16_t>(pick < 26 ? u'A' + pick : u'a' + pick - 26)
                        : static_cast<char16_t>(0x5E00 + pick);
  }
  return text;
}

// A connection on the folder and one cursor on the wide table.
class Wide {
 public:
  explicit Wide(const std::string& folder) : connection_(platform::os::Utf8ToUtf16(folder)) {
    Check("open the connection", connection_.Open());
  }
  ~Wide() {
    if (table_) table_->CloseTable();
    connection_.Close();
  }

  void Define() {
    merovane::QGDataBase catalogue(&connection_);
    catalogue.Initialize();
    catalogue.SetDDFHeader(kTable, kTable, 1, u"1", u"Wide rows", u"");
    Check("add N", catalogue.AddColumn(u"N", ColumnType::Numeric, 9, 0));
    Check("add BODY", catalogue.AddColumn(u"BODY", ColumnType::String, kWidth));
    Check("set the key", catalogue.SetKey({u"N"}));
    Check("define the table", catalogue.WriteDDF());
    catalogue.Dispose();
  }

  merovane::DataTable& Table() {
    if (!table_) {
      table_ = std::make_unique<merovane::DataTable>(&connection_, kDatabase, kTable, kTable);
      Check("open the table", table_->OpenTable({}));
    }
    return *table_;
  }

 private:
  merovane::QzZWConnector connection_;
  std::unique_ptr<merovane::DataTable> table_;
};

void Expect(merovane::DataTable& table, uint32_t n, const std::u16string& body, const char* when) {
  if (table.GetLong(kN) != n || table.GetString(kBody) != body) {
    throw std::runtime_error(std::string("big_table: ") + when + ": row " + std::to_string(n) +
                             " differs");
  }
}

QzAccess Find(merovane::DataTable& table, uint32_t n) {
  table.InitializeBuffer();
  Check("set N", table.Set(kN, static_cast<int64_t>(n)));
  return table.Read(1);
}

// The row of n as it must stand: after the changes, every 97th row from `beyond` on is
// deleted (even n) or holds the body of n + rows (odd n).
struct Plan {
  uint32_t rows, beyond;
  bool changed;
  bool Touched(uint32_t n) const { return changed && n >= beyond && (n - beyond) % 97 == 0; }
  bool Deleted(uint32_t n) const { return Touched(n) && n % 2 == 0; }
  std::u16string BodyOf(uint32_t n) const { return Body(Touched(n) ? n + rows : n); }
};

// Walks key 1 over every row, then reads the rows past the mark by key.
void Verify(merovane::DataTable& table, const Plan& plan, const char* when) {
  uint32_t n = 0;
  QzAccess step = table.ReadFirst(1);
  for (; step == QzAccess::Success; step = table.ReadNext(1)) {
    do ++n;
    while (plan.Deleted(n));
    Expect(table, n, plan.BodyOf(n), when);
  }
  do ++n;
  while (n <= plan.rows && plan.Deleted(n));
  if (step != QzAccess::NotFound || n != plan.rows + 1) {
    throw std::runtime_error(std::string("big_table: ") + when + ": the walk ended before row " +
                             std::to_string(n) + " of " + std::to_string(plan.rows));
  }
  for (uint32_t m = plan.beyond; m <= plan.rows; m += 97) {
    const QzAccess found = Find(table, m);
    if (plan.Deleted(m)) {
      if (found != QzAccess::NotFound) {
        throw std::runtime_error(std::string("big_table: ") + when + ": a deleted row is back");
      }
      continue;
    }
    Check("read past 4 GB", found);
    Expect(table, m, plan.BodyOf(m), when);
  }
}

}  // namespace

int RunConnector(const std::string& folder, double gigabytes) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/big");
  const uint64_t row_bytes = 2 * kWidth + 10;
  const auto rows = static_cast<uint32_t>(gigabytes * 1e9 / row_bytes) + 1;
  const auto start = std::chrono::steady_clock::now();
  {
    Wide wide(folder);
    wide.Define();
    merovane::DataTable& table = wide.Table();
    for (uint32_t n = 1; n <= rows; ++n) {
      table.InitializeBuffer();
      Check("set N", table.Set(kN, static_cast<int64_t>(n)));
      Check("set BODY", table.Set(kBody, Body(n)));
      Check("write", table.Write());
    }
  }
  uintmax_t size = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/big")) {
    size = std::max(size, entry.file_size());
  }
  std::cout << "big_table: " << rows << " rows through the connector, " << size
            << " bytes in the largest file\n";
  if (size <= (uintmax_t{1} << 32)) throw std::runtime_error("the table did not pass 4 GB");
  // The first row whose record starts beyond 4 GB (the header is smaller than one row).
  const auto beyond = static_cast<uint32_t>((uint64_t{1} << 32) / row_bytes + 2);
  {
    Wide wide(folder);
    merovane::DataTable& table = wide.Table();
    Verify(table, {rows, beyond, false}, "after the reopening");
    for (uint32_t m = beyond; m <= rows; m += 97) {
      if (m % 2 == 0) {
        table.InitializeBuffer();
        Check("set N", table.Set(kN, static_cast<int64_t>(m)));
        Check("delete past 4 GB", table.Delete());
      } else {
        Check("find past 4 GB", Find(table, m));
        Check("set BODY", table.Set(kBody, Body(m + rows)));
        Check("rewrite past 4 GB", table.Rewrite());
      }
    }
  }
  const Plan changed{rows, beyond, true};
  {
    Wide wide(folder);
    merovane::DataTable& table = wide.Table();
    Verify(table, changed, "after the changes");
    Check("validate the index", table.ValidateIndex());
    Check("rebuild the index", table.RebuildIndex());
    Check("validate the rebuilt index", table.ValidateIndex());
  }
  {
    Wide wide(folder);
    Verify(wide.Table(), changed, "after the rebuild");
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "big_table: reopened and checked through the connector in " << seconds
            << " s in all\n";
  return 0;
}

}  // namespace big_table
