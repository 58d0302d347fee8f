/*
 * Checks the mapping between runtime values, column types and system types, and the answers a
 * QGDebugger gives about the connector it is built on. The debugger takes a pointer to the
 * connector, so each of its tests makes the connector first, and none of them opens it. Output
 * arguments are preset to values other than the expected ones, so a call that leaves them
 * untouched fails the test.
 */
#include <gtest/gtest.h>

#include "merovane/column_type_converter.h"
#include "merovane/connector.h"
#include "merovane/debugger.h"

namespace merovane {
namespace {

using AbstractConnector::DBConnection::ColumnType;

TEST(ColumnTypeConverter, MapsValueKindsToColumnTypes) {
  const struct {
    Kestrion::Value sample;
    ColumnType type;
  } cases[] = {
      {Kestrion::Value(uint64_t{1}), ColumnType::Numeric},
      {Kestrion::Value(int8_t{1}), ColumnType::Numeric},
      {Kestrion::Value(2.5), ColumnType::Numeric},
      {Kestrion::Value(Kestrion::Decimal(1)), ColumnType::Numeric},
      {Kestrion::Value(Kestrion::DateTime(2024, 1, 1)), ColumnType::Date},
      {Kestrion::Value(true), ColumnType::String},
      {Kestrion::Value(u"x"), ColumnType::String},
      {Kestrion::Value(Kestrion::Period(2024, 1)), ColumnType::String},
      {Kestrion::Value(Kestrion::ByteArray{1}), ColumnType::String},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnTypeConverter::SystemType2ColumnType(c.sample), c.type)
        << static_cast<int>(c.type);
  }
  EXPECT_EQ(ColumnTypeConverter::ColumnType2SystemType(ColumnType::Numeric), SystemType::Decimal);
  EXPECT_EQ(ColumnTypeConverter::ColumnType2SystemType(ColumnType::Date), SystemType::DateTime);
  // Numeric and Date are the two types with a system type of their own; the other values tried
  // here fall back to Text.
  for (int type : {1, 4, 5, 9}) {
    EXPECT_EQ(ColumnTypeConverter::ColumnType2SystemType(static_cast<ColumnType>(type)),
              SystemType::Text);
  }
}

TEST(QGDebugger, NamesTheServerAfterTheDirectory) {
  const struct {
    const char16_t* directory;
    const char16_t* name;
  } cases[] = {{u"C:\\data\\engine", u"engine"},
               {u"C:\\data\\engine\\", u""},
               {u"engine", u"engine"},
               {u"/srv/books", u"books"}};
  for (const auto& c : cases) {
    // The name is what follows the last separator, slash or backslash. A path without a separator
    // is its own name, and one that ends in a separator gives an empty name, not the folder before
    // it.
    QzZWConnector connector(c.directory);
    QGDebugger monitor(&connector);
    QGDebugger::ServerType type = static_cast<QGDebugger::ServerType>(7);
    std::u16string name = u"?";
    EXPECT_EQ(monitor.GetServerInfo(&type, &name), QzAccess::Success);
    EXPECT_EQ(type, QGDebugger::ServerType::Local);
    EXPECT_EQ(name, c.name);
  }
}

TEST(QGDebugger, AnswersOnlyItsVersionAndServer) {
  QzZWConnector connector(u"/srv/books");
  QGDebugger monitor(&connector);
  std::u16string version;
  EXPECT_EQ(monitor.GetQGVersion(&version), QzAccess::Success);
  EXPECT_EQ(version, u"V1_100_05");
  EXPECT_EQ(monitor.Encode(), u"UTF-16");
  // A query that is not supported still resets its output: the flag goes from 1 to 0, and the list
  // below loses its one element.
  uint8_t flag = 1;
  EXPECT_EQ(monitor.GetLogStatus(&flag), QzAccess::NotSupported);
  EXPECT_EQ(flag, 0);
  QGDebugger::List tables{Kestrion::Value(1)};
  EXPECT_EQ(monitor.GetCachedTabInfo(&tables), QzAccess::NotSupported);
  EXPECT_TRUE(tables.empty());
  EXPECT_EQ(monitor.StopQG(), QzAccess::NotSupported);
  EXPECT_EQ(monitor.FlushTable(u"db", u"t"), QzAccess::NotSupported);
  EXPECT_EQ(monitor.EnableLog(1), QzAccess::NotSupported);
}

}  // namespace
}  // namespace merovane
