// QzZWConnector: a connection to one engine directory.
//
// An engine directory holds the catalogue in its `master` folder and one folder per database,
// each with its tables as .dbf files and their .cdx indexes. Open() opens the catalogue (and
// creates it, with the folder, when it is missing); every DataTable and QGDataBase made on
// the connection then works through it.
//
//   merovane::QzZWConnector connection(u"/srv/books");
//   connection.Open();
//   ... tables and catalogue work ...
//   connection.Close();  // after every table of the connection has been closed
//
// Beside the catalogue the connection keeps a session cache: column and key lists that the
// host parks under a key of its own with a count of holders. The cache is safe to use from
// several threads; the rest of the connection is used by one thread at a time.
//
// Caveat: tables and catalogue objects borrow the connection's catalogue. Close them before
// Close(); one used after the close answers with a failure status.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "kestrion/db_connector.h"
#include "kestrion/db_records.h"
#include "kestrion/export.h"
#include "kestrion/qz_access.h"

namespace merovane {

class CodeBaseDB;

using AbstractConnector::DBConnection::DataTableColumn;
using Kestrion::QzAccess;

// What travels between the host and the session cache. The lists are the host's: the cache
// keeps copies and never looks inside them. An absent list is std::nullopt.
struct KESTRION_EXPORT ColumnData {
  std::optional<std::vector<DataTableColumn>> Column;
  std::optional<std::vector<DataTableColumn>> Key;
  const void* pDDF = nullptr;  // the host's own; the connector neither sets nor reads it
};

// One entry of the session cache.
struct KESTRION_EXPORT ClsInfo {
  int16_t UserCnt = 0;  // the number of holders
  std::vector<DataTableColumn> ColumnList;
  std::vector<DataTableColumn> KeyList;
};

class KESTRION_EXPORT QzZWConnector : public AbstractConnector::DBConnection::DBConnector {
 public:
  // Nothing is touched on disk until Open(). The second form ignores its number.
  explicit QzZWConnector(std::u16string enginePath);
  QzZWConnector(std::u16string enginePath, int32_t dummy);
  // Closes the catalogue if it is still open.
  ~QzZWConnector() override;

  // Closed (0) or Open (2).
  AbstractConnector::DBConnection::ConnectionState State() const override { return state_; }
  std::u16string HostName() const override { return engine_directory_; }  // the directory
  std::u16string PortNo() const override { return u"0"; }
  int32_t ConnectionType() const override { return 3; }
  std::u16string MajorVersion() const override { return u"1"; }
  std::u16string MinVersion() const override { return u"3"; }
  uint64_t Socket() const override { return 0; }
  std::u16string Version() const override { return u"1.0"; }
  int16_t GetLastError() const override { return 0; }
  std::u16string GetLastErrorString() const override { return u"Error"; }

  const std::u16string& EngineDirectory() const { return engine_directory_; }
  // The code page of the texts the connection reports: 1252.
  int32_t Encode() const { return 1252; }
  // The catalogue object while the connection is open, else null.
  CodeBaseDB* CodeBaseDBHandle() const { return codebase_db_.get(); }

  // Opens the catalogue when it is not open yet, creating what is missing; then the state is
  // Open. Always Success; an engine directory that cannot be used shows in the tables' and
  // catalogue's own statuses.
  QzAccess Open() override;
  // Closes the catalogue; the state is Closed. Always Success.
  QzAccess Close() override;

  // Hands out copies of the lists cached under `key` and counts one more holder. *data is
  // first reset to absent lists. NoSessionData (11) for an empty key, NotFound (4) when the
  // key is not cached, ErrorCaught (1) when copying fails or the entry already counts
  // 32,767 holders, the most its count holds.
  QzAccess GetSessionData(const std::u16string& key, ColumnData* data);
  // Caches copies of both lists with one holder. NoSessionData (11) for an empty key or an
  // absent or empty list, Duplicate (6) when the key is cached already.
  QzAccess AddSessionData(const std::u16string& key, const ColumnData& data);
  // Lets go of one holder; the last one removes the entry. NoSessionData (11) for an empty
  // key, NotFound (4) when the key is not cached.
  QzAccess DeleteSessionData(const std::u16string& key);

 private:
  std::u16string engine_directory_;
  std::unique_ptr<CodeBaseDB, void (*)(CodeBaseDB*)> codebase_db_;
  AbstractConnector::DBConnection::ConnectionState state_ =
      AbstractConnector::DBConnection::ConnectionState::Closed;
  std::shared_mutex my_lock_;
  std::map<std::u16string, ClsInfo> cls_list_;
};

}  // namespace merovane
