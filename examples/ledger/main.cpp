// ledger: a small host of the table connector. It opens an engine directory, defines a ledger
// with two keys, writes, rewrites and deletes entries, and prints them read back by key and
// narrowed by a query. Then it widens a column of the ledger, which converts its table with
// every entry, and exports the catalogue's definitions to DIR/ledger.ddf, read back from there.
//
//   ledger DIR
#include <merovane/connector.h>
#include <merovane/data_table.h>
#include <merovane/database.h>
#include <merovane/direct_read_yelt.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using Kestrion::ByteArray;
using Kestrion::DateTime;
using Kestrion::Decimal;
using Kestrion::Period;
using merovane::ColumnType;
using merovane::DataTable;
using merovane::DDFStruct;
using merovane::QzAccess;

namespace {

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Terminal columns: CJK characters take two.
size_t Width(const std::u16string& text) {
  size_t width = 0;
  for (char16_t c : text) width += (c >= 0x1100 && (c < 0xD800 || c >= 0xF900)) ? 2 : 1;
  return width;
}

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Pad(const std::u16string& text, size_t width, bool right = false) {
  size_t w = Width(text);
  std::u16string fill(w < width ? width - w : 0, u' ');
  return right ? fill + text : text + fill;
}

// 1234.5 as "1,234.50".
std::u16string Amount(const Decimal& value) {
  std::string text = value.ToString();
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
  decimals.resize(2, '0');
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return Ascii((negative ? "-" : "") + grouped + "." + decimals);
}

std::u16string Date(const DateTime& at) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", at.Year(), at.Month(), at.Day(),
                at.Hour(), at.Minute());
  return Ascii(text);
}

bool Check(QzAccess status, const char* what) {
  if (status == QzAccess::Success) return true;
  std::fprintf(stderr, "ledger: %s: %s\n", what, Kestrion::QzAccessName(status));
  return false;
}

struct Entry {
  const char16_t* acct;
  int year, period, entry;
  DateTime posted;
  const char16_t* memo;
  const char* amount;
};

const Entry kEntries[] = {
    {u"1100", 2024, 3, 1, DateTime(2024, 3, 1, 9, 30), u"期初現金", "25000"},
    {u"1100", 2024, 3, 2, DateTime(2024, 3, 4, 14, 5), u"Office rent", "-1250.5"},
    {u"4000", 2024, 3, 3, DateTime(2024, 3, 2, 11, 0), u"銷貨收入", "8420.75"},
    {u"1100", 2024, 4, 4, DateTime(2024, 4, 1, 8, 15), u"Bank fee", "-12"},
    {u"6100", 2024, 3, 5, DateTime(2024, 3, 3, 16, 45), u"文具用品", "-386.2"},
};

// A ledger left by an earlier run goes, table and definition, so that every run starts from
// the same layout.
bool Forget(merovane::QGDataBase& catalogue) {
  if (catalogue.ReadDDF(u"LEDGER") != QzAccess::Success) return true;
  return Check(catalogue.DeleteTable(u"books", u"LEDGER", u"LEDGER"), "remove the old ledger") &&
         Check(catalogue.DeleteDDF(u"LEDGER"), "remove the old definition");
}

// The ledger's layout: who, when, how much. Key 1 orders by account, period and entry
// number; key 2 by the posting time.
bool Define(merovane::QGDataBase& catalogue) {
  catalogue.Initialize();
  catalogue.SetDDFHeader(u"LEDGER", u"LEDGER", 1, u"1", u"General ledger entries", u"demo");
  catalogue.AddColumn(u"ACCT", ColumnType::String, 10);
  catalogue.AddColumn(u"PERIOD", ColumnType::Period, 6);
  catalogue.AddColumn(u"ENTRY", ColumnType::Numeric, 6, 0);
  catalogue.AddColumn(u"POSTED", ColumnType::Date, 8, 4);
  catalogue.AddColumn(u"MEMO", ColumnType::String, 16);
  catalogue.AddColumn(u"AMOUNT", ColumnType::Numeric, 9, 2);
  catalogue.AddColumn(u"VOUCHER", ColumnType::Binary, 4);
  catalogue.SetKey({u"ACCT", u"PERIOD", u"ENTRY"});
  catalogue.SetKey({u"POSTED", u"ENTRY"});
  return Check(catalogue.WriteDDF(), "define the ledger");
}

bool Post(DataTable& ledger, const Entry& e) {
  ledger.InitializeBuffer();
  ledger.Set(u"ACCT", e.acct);
  ledger.Set(u"PERIOD", Period(e.year, e.period));
  ledger.Set(u"ENTRY", e.entry);
  ledger.Set(u"POSTED", e.posted);
  ledger.Set(u"MEMO", e.memo);
  ledger.Set(u"AMOUNT", Decimal::Parse(e.amount));
  ledger.Set(u"VOUCHER", ByteArray{0x4C, 0x47, static_cast<uint8_t>(e.entry), 0});
  return Check(ledger.Write(), "write an entry");
}

// Writes the entries, then finds entry 3 by its key to raise its amount, and deletes entry 4.
bool Fill(DataTable& ledger) {
  for (const Entry& e : kEntries)
    if (!Post(ledger, e)) return false;
  ledger.InitializeBuffer();
  ledger.SetByKey(1, {u"4000", Period(2024, 3), 3});
  if (!Check(ledger.Read(), "read entry 3")) return false;
  ledger.Set(u"AMOUNT", Decimal::Parse("8520.75"));
  if (!Check(ledger.Rewrite(), "rewrite entry 3")) return false;
  ledger.SetByKey(1, {u"1100", Period(2024, 4), 4});
  return Check(ledger.Delete(), "delete entry 4");
}

void PrintHeading() {
  std::printf("%s\n", Utf8(Pad(u"ACCT", 6) + u" " + Pad(u"PERIOD", 7) + u" " +
                           Pad(u"ENTRY", 5, true) + u"  " + Pad(u"POSTED", 16) + u"  " +
                           Pad(u"MEMO", 28) + u" " + Pad(u"AMOUNT", 12, true))
                          .c_str());
  std::printf("%s\n", std::string(82, '-').c_str());
}

void PrintRow(DataTable& ledger) {
  std::u16string line =
      Pad(ledger.GetString(u"ACCT"), 6) + u" " + Pad(ledger.GetPeriod(u"PERIOD").ToU16String(), 7) +
      u" " + Pad(Ascii(std::to_string(ledger.GetInt(u"ENTRY"))), 5, true) + u"  " +
      Pad(Date(ledger.GetDateTime(u"POSTED")), 16) + u"  " + Pad(ledger.GetString(u"MEMO"), 28) +
      u" " + Pad(Amount(ledger.GetDecimal(u"AMOUNT")), 12, true);
  std::printf("%s\n", Utf8(line).c_str());
}

// Widens MEMO from 16 to 30 characters. A column changes by being taken out of the layout and
// added anew; the restructure converts every table of the class, keeping each entry's memo.
// It runs only while no table of the class is open anywhere.
bool Widen(merovane::QGDataBase& catalogue) {
  return Check(catalogue.ReadDDF(u"LEDGER"), "read the ledger's layout") &&
         Check(catalogue.DeleteColumn(u"MEMO"), "take MEMO out") &&
         Check(catalogue.AddColumn(u"MEMO", ColumnType::String, 30), "add the wider MEMO") &&
         Check(catalogue.RewriteDDF(), "widen MEMO");
}

const char* TypeName(ColumnType type) {
  switch (type) {
    case ColumnType::String: return "text";
    case ColumnType::Numeric: return "number";
    case ColumnType::Date: return "date";
    case ColumnType::Period: return "period";
    case ColumnType::Binary: return "binary";
    default: return "?";
  }
}

// Writes every definition of the catalogue into one definition file, then reads them back
// straight from the file, as a tool without an engine directory would.
bool Export(merovane::QGDataBase& catalogue, const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "ledger.ddf";
  if (!catalogue.ExportDDF(file.u16string())) {
    std::fprintf(stderr, "ledger: export the definitions: failed\n");
    return false;
  }
  std::printf("\nDefinitions exported to %s:\n", file.c_str());
  const merovane::DirectReadYelt reader(file.u16string());
  for (DDFStruct d = reader.ReadFirstSchema(); !d.ClassID.empty();
       d = reader.ReadNextSchema(d.ClassID)) {
    std::printf("%s, version %d: %s\n", Utf8(d.ClassID).c_str(), d.Version,
                Utf8(d.FileDescription).c_str());
    for (const merovane::DataTableColumn& c : d.ColumnList) {
      std::string size = std::to_string(c.length);
      if (c.backDecimal > 0) size += "." + std::to_string(c.backDecimal);
      std::printf("  %-8s %-7s %s\n", Utf8(c.columnName).c_str(), TypeName(c.type), size.c_str());
    }
    for (size_t k = 0; k < d.KeyList.size(); ++k) {
      std::u16string names;
      for (const std::u16string& name : d.KeyList[k]) names += (names.empty() ? u"" : u", ") + name;
      std::printf("  key %zu: %s\n", k + 1, Utf8(names).c_str());
    }
  }
  return true;
}

void PrintByKey(DataTable& ledger) {
  PrintHeading();
  for (QzAccess s = ledger.ReadFirst(1); s == QzAccess::Success; s = ledger.ReadNext(1)) {
    PrintRow(ledger);
  }
}

// The entries in both key orders, then those that a query selects.
void Show(DataTable& ledger) {
  PrintByKey(ledger);
  std::printf("\nBy posting time, latest first:\n");
  for (QzAccess s = ledger.ReadLast(2); s == QzAccess::Success; s = ledger.ReadPrevious(2)) {
    PrintRow(ledger);
  }
  std::printf("\n%d entries\n", ledger.RecordCount());

  // A query narrows every read, count and delete-all until it is cleared.
  const char16_t* query = u"PERIOD(03/2024) AMOUNT(<0)";
  if (!Check(ledger.SetQuery(query, true), "set a query")) return;
  std::printf("\nSpent in March 2024, %s:\n", Utf8(query).c_str());
  for (QzAccess s = ledger.ReadFirst(1); s == QzAccess::Success; s = ledger.ReadNext(1)) {
    PrintRow(ledger);
  }
  std::printf("%d entries selected\n", ledger.RecordCount());
  ledger.ClearQuery();
}

// After the widening: an entry whose memo needs the room.
bool PostLongerMemo(DataTable& ledger) {
  std::printf(
      "\nMEMO widened from 16 to 30 characters, %d entries converted; one that needs the "
      "room:\n",
      ledger.RecordCount());
  if (!Post(ledger, {u"6100", 2024, 3, 6, DateTime(2024, 3, 5, 10, 0),
                     u"Quarterly insurance premium", "-1890"}))
    return false;
  PrintByKey(ledger);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ledger DIR\n");
    return 2;
  }
  // The directory as the system names it: UTF-8 text.
  const std::filesystem::path dir = argv[1];
  merovane::QzZWConnector connection(dir.u16string());
  connection.Open();
  bool ok = false;
  {
    merovane::QGDataBase catalogue(&connection);
    DataTable ledger(&connection, u"books", u"LEDGER", u"LEDGER");
    ok = Forget(catalogue) && Define(catalogue) && Check(ledger.OpenTable({}), "open the ledger") &&
         Check(ledger.DeleteAllRecord(), "start afresh") && Fill(ledger);
    if (ok) Show(ledger);
    ledger.CloseTable();
    // A longer memo than the layout holds: the column is widened, with the table's entries.
    ok = ok && Widen(catalogue) && Check(ledger.OpenTable({}), "open the wider ledger") &&
         PostLongerMemo(ledger);
    ledger.CloseTable();
    ok = ok && Export(catalogue, dir);
  }
  connection.Close();
  return ok ? 0 : 1;
}
