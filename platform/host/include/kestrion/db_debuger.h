// DBDebuger: the host's server-monitor interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrion/db_records.h"
#include "kestrion/export.h"
#include "kestrion/qz_access.h"

namespace AbstractConnector::DBConnection {

class KESTRION_EXPORT DBDebuger {
 public:
  using QzAccess = Kestrion::QzAccess;
  using List = std::vector<Kestrion::Value>;

  DBDebuger() = default;
  virtual ~DBDebuger() = default;
  DBDebuger(const DBDebuger&) = delete;
  DBDebuger& operator=(const DBDebuger&) = delete;

  // The name of the text encoding the monitor reports ("UTF-16" and the like).
  virtual std::u16string Encode() const = 0;
  virtual void SetEncode(std::u16string encoding) = 0;
  virtual QzAccess UpLoadFile(const std::u16string& filePath, LoadFile kind) = 0;
  virtual QzAccess DownLoadFile(const std::u16string& filePath, LoadFile kind) = 0;
  virtual QzAccess GetQGOSStatus(MemoryStatusStruct* status) = 0;
  virtual QzAccess GetQGMemoryStatus(QGMemoryStatusStruct* status) = 0;
  virtual QzAccess GetCachedTabInfo(List* tables) = 0;
  virtual QzAccess GetCachedTableUser(uint32_t handle, List* users) = 0;
  virtual QzAccess GetAllConnectionInfo(List* connections) = 0;
  virtual QzAccess EnableLog(uint8_t flag) = 0;
  virtual QzAccess GetLogStatus(uint8_t* flag) = 0;
  virtual QzAccess GetQGVersion(std::u16string* version) = 0;
  virtual QzAccess GetServerInfo(ServerType* type, std::u16string* serverName) = 0;
  virtual QzAccess StopQG() = 0;
  virtual QzAccess ResetStartupFile() = 0;
  virtual QzAccess DownLoadStartupFile(const std::u16string& filePath) = 0;
  virtual QzAccess FlushTable(const std::u16string& dbName, const std::u16string& tbName) = 0;
  virtual QzAccess GetFirstRange(const std::u16string& dbName, const std::u16string& tbName,
                                 int32_t keyIndex, RangeInfo* range) = 0;
  virtual QzAccess GetNextRange(const std::u16string& dbName, const std::u16string& tbName,
                                int32_t keyIndex, const std::u16string& key, RangeInfo* range) = 0;
  virtual QzAccess GetPreviousRange(const std::u16string& dbName, const std::u16string& tbName,
                                    int32_t keyIndex, const std::u16string& key,
                                    RangeInfo* range) = 0;
  virtual QzAccess GetLastRange(const std::u16string& dbName, const std::u16string& tbName,
                                int32_t keyIndex, RangeInfo* range) = 0;
  virtual QzAccess GetDataSourceConnectorInfo(std::vector<int32_t>* first,
                                              std::vector<int32_t>* second) = 0;
  virtual QzAccess GetClientInfo(uint32_t threadId, ClientInfo* info) = 0;
  virtual QzAccess GetClientConnectionInfo(uint32_t threadId, ConnectionInfo* info) = 0;
  virtual QzAccess GetCachedTableID(uint32_t handle, List* tables) = 0;
};

}  // namespace AbstractConnector::DBConnection
