// transfer: a host that changes records from several threads under record locks, with the
// cursors' log switched on. It keeps a table of account balances, moves amounts between two
// accounts from four threads (one cursor each), and checks that no amount was lost.
//
//   transfer DIR
#include <merovane/connector.h>
#include <merovane/data_table.h>
#include <merovane/database.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using Kestrion::Decimal;
using merovane::ColumnData;
using merovane::ColumnType;
using merovane::DataTable;
using merovane::QzAccess;
using merovane::QzZWConnector;

namespace {

constexpr int kThreads = 4;
constexpr int kTransfers = 25;

// The log is switched on by the registry value "Log Path" of Software\Kestrion\DataTable. The
// registry is an INI file, $KESTRION_REGISTRY (else /etc/kestrion/registry.ini), read when a
// cursor is made: the first cursor that finds the value opens the process's one log.
void SwitchOnTheLog(const std::string& dir) {
  const std::string registry = dir + "/registry.ini";
  std::ofstream(registry) << "[Software\\Kestrion\\DataTable]\nLog Path=" << dir << "\n";
  setenv("KESTRION_REGISTRY", registry.c_str(), 1);
}

bool Check(QzAccess status, const char* what) {
  if (status == QzAccess::Success) return true;
  std::fprintf(stderr, "transfer: %s: %s\n", what, Kestrion::QzAccessName(status));
  return false;
}

bool Define(merovane::QGDataBase& catalogue) {
  if (catalogue.ReadDDF(u"BALANCE") == QzAccess::Success) return true;
  catalogue.Initialize();
  catalogue.SetDDFHeader(u"BALANCE", u"BALANCE", 1, u"1", u"Account balances", u"");
  catalogue.AddColumn(u"ACCT", ColumnType::String, 8);
  catalogue.AddColumn(u"AMOUNT", ColumnType::Numeric, 10, 2);
  catalogue.SetKey({u"ACCT"});
  return Check(catalogue.WriteDDF(), "define the balances");
}

// Adds `by` to an account's balance. Lock finds the record by the key in the buffer and locks
// it for this cursor; Read then takes the record as it stands under the lock, so that no other
// writer's change is overwritten. Locked means another cursor holds the record: try again.
QzAccess Adjust(DataTable& balances, const char16_t* acct, const Decimal& by) {
  while (true) {
    balances.InitializeBuffer();
    balances.Set(u"ACCT", acct);
    QzAccess status = balances.Lock();
    if (status == QzAccess::Locked) {
      std::this_thread::yield();
      continue;
    }
    if (status != QzAccess::Success) return status;
    status = balances.Read();
    if (status == QzAccess::Success) status = balances.AddValue(u"AMOUNT", by);
    if (status == QzAccess::Success) status = balances.Rewrite();
    balances.UnLock();
    return status;
  }
}

// One thread: a cursor of its own on the shared connection. A cursor is used by one thread at
// a time; the connection's catalogue and session cache may be shared.
void Teller(QzZWConnector* connection, bool* ok) {
  ColumnData layout;
  *ok = Check(connection->GetSessionData(u"BALANCE", &layout), "take the cached layout");
  DataTable balances(connection, u"bank", u"BALANCE", u"BALANCE");
  *ok = *ok && Check(balances.OpenTable({}), "open the balances");
  for (int i = 0; *ok && i < kTransfers; ++i) {
    *ok = Check(Adjust(balances, u"SAVINGS", Decimal::Parse("-1.25")), "take") &&
          Check(Adjust(balances, u"CURRENT", Decimal::Parse("1.25")), "give");
  }
  balances.CloseTable();
  connection->DeleteSessionData(u"BALANCE");
}

bool Seed(DataTable& balances) {
  if (!Check(balances.DeleteAllRecord(), "start afresh")) return false;
  for (const char16_t* acct : {u"", u"CURRENT", u"SAVINGS"}) {
    balances.InitializeBuffer();
    balances.Set(u"ACCT", acct);
    balances.Set(u"AMOUNT", Decimal::Parse(std::u16string(acct).empty() ? "0" : "500"));
    if (!Check(balances.Write(), "open an account")) return false;
  }
  return true;
}

void Print(DataTable& balances) {
  std::u16string acct = balances.GetString(u"ACCT");
  std::printf("%-8s %10s\n", std::string(acct.begin(), acct.end()).c_str(),
              balances.GetDecimal(u"AMOUNT").ToString().c_str());
}

// What the log said of the first rewrite: each line is "time--process--thread--text".
std::string FirstLine(const std::string& dir, const std::string& text) {
  std::ifstream log(dir + "/D_Datatable.txt");
  for (std::string line; std::getline(log, line);) {
    size_t at = line.find("--" + text);
    if (at != std::string::npos) return line.substr(at + 2, line.find('\r') - at - 2);
  }
  return "(not logged)";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: transfer DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);  // the registry file and the log are written there
  SwitchOnTheLog(dir);
  QzZWConnector connection(std::filesystem::path(dir).u16string());
  connection.Open();
  bool ok = false;
  {
    merovane::QGDataBase catalogue(&connection);
    DataTable balances(&connection, u"bank", u"BALANCE", u"BALANCE");
    ok = Define(catalogue) && Check(catalogue.ReadDDF(u"BALANCE"), "read the layout") &&
         Check(balances.OpenTable({}), "open the balances") && Seed(balances);

    // The session cache: lists parked under a key of the host's, with a count of holders.
    ColumnData layout;
    layout.Column = catalogue.GetCurrentDDF().ColumnList;
    balances.GetKeyIndexInformation(&layout.Key.emplace());
    ok = ok && Check(connection.AddSessionData(u"BALANCE", layout), "cache the layout");

    std::vector<std::thread> tellers;
    bool done[kThreads] = {};
    for (bool& d : done) tellers.emplace_back(Teller, &connection, &d);
    for (std::thread& t : tellers) t.join();
    for (bool d : done) ok = ok && d;

    // A refused value leaves the column as InitializeField sets it: one blank for a text.
    balances.InitializeBuffer();
    QzAccess refused = balances.Set(u"ACCT", u"TOO-LONG-NAME");
    std::printf("refused: %s, ACCT is now '%s'\n", Kestrion::QzAccessName(refused),
                balances.GetString(u"ACCT") == u" " ? " " : "?");

    // ReadNext from a fresh buffer seeks past the key of the initial values, so the record
    // whose key is all initial values (the account "") is not among what it finds. A scan of
    // the whole table starts with ReadFirst.
    int seeking = 0, scanning = 0;
    balances.InitializeBuffer();
    while (balances.ReadNext() == QzAccess::Success) ++seeking;
    std::printf("\n");
    for (QzAccess s = balances.ReadFirst(); s == QzAccess::Success; s = balances.ReadNext()) {
      Print(balances);
      ++scanning;
    }
    std::printf("%d records by ReadFirst, %d by ReadNext from a fresh buffer\n", scanning, seeking);

    balances.InitializeBuffer();
    balances.Set(u"ACCT", u"SAVINGS");
    ok = ok && balances.Read() == QzAccess::Success &&
         balances.GetDecimal(u"AMOUNT") == Decimal::Parse("375");
    balances.CloseTable();
  }
  connection.Close();
  std::printf("log: %s\n", FirstLine(dir, "Rewrite End").c_str());
  std::printf("%s\n", ok ? "balanced" : "NOT balanced");
  return ok ? 0 : 1;
}
