// A second process for the tests: `worker add DIR N` adds 1 to the ledger's one row N times,
// each time locking, reading and rewriting it; `worker open DIR` opens the engine directory.
#include <merovane/connector.h>
#include <merovane/data_table.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using merovane::QzAccess;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string command = argv[1], dir = argv[2];
  merovane::QzZWConnector connection(std::u16string(dir.begin(), dir.end()));
  connection.Open();
  if (command == "open") return connection.CodeBaseDBHandle() ? 0 : 1;
  if (command != "add" || argc != 4) return 2;
  const int times = std::atoi(argv[3]);
  merovane::DataTable t(&connection, u"books", u"TOTALS", u"TOTALS");
  if (t.OpenTable({}) != QzAccess::Success) return 3;
  for (int done = 0; done < times;) {
    t.InitializeBuffer();
    t.Set(u"NAME", u"total");
    if (t.Lock() != QzAccess::Success) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    // Read under the lock: the value no other process can change until the rewrite.
    if (t.Read() != QzAccess::Success) return 4;
    t.AddValue(u"SUM", 1);
    QzAccess rewritten = t.Rewrite();
    if (rewritten != QzAccess::Success) {
      std::fprintf(stderr, "rewrite: %s\n", Kestrion::QzAccessName(rewritten));
      return 5;
    }
    ++done;
  }
  t.CloseTable();
  connection.Close();
  return 0;
}
