// The connection: its catalogue's lifetime and the session cache.
#include "merovane/connector.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "test_dir.h"

namespace merovane {
namespace {

using AbstractConnector::DBConnection::ColumnType;
using AbstractConnector::DBConnection::ConnectionState;

// Each column is a String of length 4. The cache tests look only at how many columns a list has,
// so the names and types merely fill it.
std::vector<DataTableColumn> Columns(std::initializer_list<const char16_t*> names) {
  std::vector<DataTableColumn> columns;
  for (const char16_t* name : names) {
    DataTableColumn column;
    column.columnName = name;
    column.type = ColumnType::String;
    column.length = 4;
    columns.push_back(column);
  }
  return columns;
}

// Two columns and one key column, so that a mix-up of the two lists shows in their sizes.
ColumnData Lists() {
  ColumnData data;
  data.Column = Columns({u"A", u"B"});
  data.Key = Columns({u"A"});
  return data;
}

TEST(QzZWConnector, OpenKeepsItsCatalogueUntilClose) {
  TestDir dir;
  const std::u16string engine(dir.path().begin(), dir.path().end());
  QzZWConnector connection(engine, 7);
  EXPECT_EQ(connection.State(), ConnectionState::Closed);
  EXPECT_EQ(connection.CodeBaseDBHandle(), nullptr);
  EXPECT_EQ(connection.HostName(), engine);
  EXPECT_EQ(connection.PortNo(), u"0");
  EXPECT_EQ(connection.ConnectionType(), 3);
  EXPECT_EQ(connection.MajorVersion() + u"." + connection.MinVersion(), u"1.3");
  EXPECT_EQ(connection.Version(), u"1.0");
  EXPECT_EQ(connection.Encode(), 1252);

  // The second Open below must succeed and keep the same catalogue pointer, so a host that opens
  // twice does not lose the handle it already has.
  EXPECT_EQ(connection.Open(), QzAccess::Success);
  CodeBaseDB* catalogue = connection.CodeBaseDBHandle();
  ASSERT_NE(catalogue, nullptr);
  EXPECT_EQ(connection.State(), ConnectionState::Open);
  EXPECT_EQ(connection.Open(), QzAccess::Success);
  EXPECT_EQ(connection.CodeBaseDBHandle(), catalogue);

  EXPECT_EQ(connection.Close(), QzAccess::Success);
  EXPECT_EQ(connection.State(), ConnectionState::Closed);
  EXPECT_EQ(connection.CodeBaseDBHandle(), nullptr);
  // Closing a closed connection is a success, not an error.
  EXPECT_EQ(connection.Close(), QzAccess::Success);
}

TEST(QzZWConnector, SessionCacheCountsItsHolders) {
  QzZWConnector connection(u"unused");
  ColumnData out = Lists();
  // The output starts filled, so this also shows that a miss empties both lists instead of leaving
  // the caller with old ones.
  EXPECT_EQ(connection.GetSessionData(u"CLS", &out), QzAccess::NotFound);
  EXPECT_FALSE(out.Column);
  EXPECT_FALSE(out.Key);

  EXPECT_EQ(connection.AddSessionData(u"CLS", Lists()), QzAccess::Success);
  // A refused duplicate must not count as a holder, or the deletes below would not reach zero when
  // they do.
  EXPECT_EQ(connection.AddSessionData(u"CLS", Lists()), QzAccess::Duplicate);
  EXPECT_EQ(connection.GetSessionData(u"CLS", &out), QzAccess::Success);
  ASSERT_TRUE(out.Column && out.Key);
  EXPECT_EQ(out.Column->size(), 2u);
  EXPECT_EQ(out.Key->size(), 1u);
  // What the host does with its copy leaves the cached lists alone.
  out.Column->clear();
  EXPECT_EQ(connection.GetSessionData(u"CLS", &out), QzAccess::Success);
  EXPECT_EQ(out.Column->size(), 2u);

  // One holder from the add and two from the reads: three deletes empty the entry.
  EXPECT_EQ(connection.DeleteSessionData(u"CLS"), QzAccess::Success);
  EXPECT_EQ(connection.DeleteSessionData(u"CLS"), QzAccess::Success);
  // The count stood at 3 after the add and two reads, and two deletes took it to 1. This read
  // makes it 2, so two more deletes succeed and the third finds nothing.
  EXPECT_EQ(connection.GetSessionData(u"CLS", &out), QzAccess::Success);
  EXPECT_EQ(connection.DeleteSessionData(u"CLS"), QzAccess::Success);
  EXPECT_EQ(connection.DeleteSessionData(u"CLS"), QzAccess::Success);
  EXPECT_EQ(connection.DeleteSessionData(u"CLS"), QzAccess::NotFound);
  EXPECT_EQ(connection.GetSessionData(u"CLS", &out), QzAccess::NotFound);
}

// The count stops at the most it holds rather than wrap: had it wrapped below zero, the next
// delete would free the entry while every holder still had it.
TEST(QzZWConnector, SessionCacheRefusesAHolderPastItsCount) {
  QzZWConnector connection(u"unused");
  ASSERT_EQ(connection.AddSessionData(u"CLS", Lists()), QzAccess::Success);
  ColumnData out;
  // The add is holder 1 and the loop takes 32766 more, which brings the count to INT16_MAX, 32767.
  // A read with a null output still counts as a holder.
  for (int holders = 1; holders < INT16_MAX; ++holders)
    ASSERT_EQ(connection.GetSessionData(u"CLS", nullptr), QzAccess::Success) << holders;
  // The refused read must also hand out no lists, since the caller has no hold on the entry.
  EXPECT_EQ(connection.GetSessionData(u"CLS", &out), QzAccess::ErrorCaught);
  EXPECT_FALSE(out.Column || out.Key);
  // Exactly 32767 deletes succeed, which shows that the refused read left the count as it was.
  for (int holders = INT16_MAX; holders > 0; --holders)
    ASSERT_EQ(connection.DeleteSessionData(u"CLS"), QzAccess::Success) << holders;
  EXPECT_EQ(connection.DeleteSessionData(u"CLS"), QzAccess::NotFound);
}

TEST(QzZWConnector, SessionCacheRefusesEmptyKeysAndLists) {
  QzZWConnector connection(u"unused");
  ColumnData out;
  // An empty key is told apart from an unknown one: NoSessionData here, NotFound for a key that
  // has no entry.
  EXPECT_EQ(connection.GetSessionData(u"", &out), QzAccess::NoSessionData);
  EXPECT_EQ(connection.AddSessionData(u"", Lists()), QzAccess::NoSessionData);
  EXPECT_EQ(connection.DeleteSessionData(u""), QzAccess::NoSessionData);
  // The two lists are made unusable in different ways: the columns are present but empty, the key
  // is absent altogether. Either one is enough to refuse the add.
  ColumnData no_columns = Lists();
  no_columns.Column->clear();
  ColumnData no_key = Lists();
  no_key.Key.reset();
  EXPECT_EQ(connection.AddSessionData(u"CLS", no_columns), QzAccess::NoSessionData);
  EXPECT_EQ(connection.AddSessionData(u"CLS", no_key), QzAccess::NoSessionData);
  // Neither refused add may leave an entry behind.
  EXPECT_EQ(connection.GetSessionData(u"CLS", &out), QzAccess::NotFound);
}

TEST(QzZWConnector, SessionCacheIsSharedBetweenThreads) {
  QzZWConnector connection(u"unused");
  ASSERT_EQ(connection.AddSessionData(u"CLS", Lists()), QzAccess::Success);
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&connection] {
      for (int n = 0; n < 500; ++n) {
        ColumnData out;
        // A thread deletes only what it has just read, so the holder from the add keeps the count
        // at 1 or more and no read can find the entry gone. The count stays between 1 and 5.
        EXPECT_EQ(connection.GetSessionData(u"CLS", &out), QzAccess::Success);
        EXPECT_EQ(connection.DeleteSessionData(u"CLS"), QzAccess::Success);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Every read was given back: only the first holder is left.
  EXPECT_EQ(connection.DeleteSessionData(u"CLS"), QzAccess::Success);
  EXPECT_EQ(connection.DeleteSessionData(u"CLS"), QzAccess::NotFound);
}

}  // namespace
}  // namespace merovane
