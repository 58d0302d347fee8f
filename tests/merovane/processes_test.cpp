// Several processes on one engine directory.
#include <gtest/gtest.h>
#include <merovane/connector.h>
#include <merovane/data_table.h>
#include <merovane/database.h>

#include <string>
#include <vector>

#include "platform/os/child_process.h"
#include "test_dir.h"

namespace {

using merovane::QzAccess;
using platform::os::ChildProcess;

// Starts all the workers before any is waited for, so that they run at the same time.
std::vector<ChildProcess> Spawn(int count, const std::vector<std::string>& args) {
  std::vector<ChildProcess> children;
  children.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) children.push_back(ChildProcess::Start(MEROVANE_WORKER, args));
  return children;
}

// Waits for the workers one after another. The exit code of a failed one tells the step: 3 for
// opening the table, 4 for reading and 5 for rewriting.
void ExpectAllSucceed(std::vector<ChildProcess> children) {
  for (ChildProcess& child : children) {
    ASSERT_TRUE(child.started());
    const platform::os::ExitStatus status = child.Wait();
    EXPECT_TRUE(status.Succeeded()) << status.Describe();
  }
}

// Widens byte by byte, which is right for ASCII paths only.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Makes a table with one row, whose SUM starts at zero, and lets four workers add 1 to it 150
// times each. An update lost between a read and a rewrite would leave the total below 600.
TEST(Processes, FourThatLockReadAddAndRewriteEndAtTheExactTotal) {
  TestDir dir;
  {
    // The inner scope ends this connection before the workers start.
    merovane::QzZWConnector connection(Wide(dir.path()));
    connection.Open();
    merovane::QGDataBase catalogue(&connection);
    catalogue.SetDDFHeader(u"TOTALS", u"TOTALS", 1, u"", u"", u"");
    catalogue.AddColumn(u"NAME", merovane::ColumnType::String, 8);
    catalogue.AddColumn(u"SUM", merovane::ColumnType::Numeric, 9, 2);
    catalogue.SetKey({u"NAME"});
    ASSERT_EQ(catalogue.WriteDDF(), QzAccess::Success);
    merovane::DataTable t(&connection, u"books", u"TOTALS", u"TOTALS");
    ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
    t.InitializeBuffer();
    t.Set(u"NAME", u"total");
    ASSERT_EQ(t.Write(), QzAccess::Success);
  }
  const int kTimes = 150;
  ExpectAllSucceed(Spawn(4, {"add", dir.path(), std::to_string(kTimes)}));
  merovane::QzZWConnector connection(Wide(dir.path()));
  connection.Open();
  merovane::DataTable t(&connection, u"books", u"TOTALS", u"TOTALS");
  ASSERT_EQ(t.OpenTable({}), QzAccess::Success);
  ASSERT_EQ(t.ReadFirst(), QzAccess::Success);
  EXPECT_EQ(t.GetDecimal(u"SUM"), Kestrion::Decimal(4 * kTimes));
  // A second row would mean that a worker had added one instead of rewriting the first.
  EXPECT_EQ(t.ReadNext(), QzAccess::NotFound);
}

// The directory does not exist yet, so the four workers compete to create it. The catalogue must
// then list just one database and each system table once.
TEST(Processes, FourOpeningANewEngineDirectoryLeaveOneGoodCatalogue) {
  TestDir dir;
  ExpectAllSucceed(Spawn(4, {"open", dir.path() + "/engine"}));
  merovane::QzZWConnector connection(Wide(dir.path() + "/engine"));
  connection.Open();
  merovane::QGDataBase catalogue(&connection);
  std::vector<std::u16string> names;
  ASSERT_EQ(catalogue.GetAllDataBase(&names), QzAccess::Success);
  EXPECT_EQ(names, std::vector<std::u16string>{u"master"});
  ASSERT_EQ(catalogue.GetAllTable(u"master", &names), QzAccess::Success);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"SYSCLASSID", u"SYSDATABASE", u"YELT", u"YELT_DDF",
                                                u"YELT_H_D", u"YELT_KEY"}));
  // The names alone do not show whether the tables can be used, so each one is opened and its
  // index checked.
  for (int type = 1; type <= 6; ++type) {
    merovane::DataTable table(&connection);
    ASSERT_EQ(table.OpenSystemTable(type), QzAccess::Success) << type;
    EXPECT_EQ(table.ValidateIndex(), QzAccess::Success) << type;
  }
}

}  // namespace
