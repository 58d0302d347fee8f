// QGDebugger: the server-monitor interface of a connection. A local engine directory has no
// server to watch, so only the version and the server information answer; every other
// request is NotSupported (21) and leaves its out arguments empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrion/db_debuger.h"
#include "kestrion/export.h"

namespace merovane {

class QzZWConnector;

class KESTRION_EXPORT QGDebugger : public AbstractConnector::DBConnection::DBDebuger {
 public:
  using LoadFile = AbstractConnector::DBConnection::LoadFile;
  using ServerType = AbstractConnector::DBConnection::ServerType;
  using RangeInfo = AbstractConnector::DBConnection::RangeInfo;

  // `connector` is not owned and must outlive the monitor.
  explicit QGDebugger(QzZWConnector* connector) : connector_(connector) {}

  std::u16string Encode() const override { return encode_; }  // "UTF-16"
  void SetEncode(std::u16string encoding) override { encode_ = std::move(encoding); }

  // Success with "V1_100_05".
  QzAccess GetQGVersion(std::u16string* version) override;
  // Success, ServerType::Local and the engine directory's last component: the text after its
  // last '\' (or '/'), "" when it ends in one, the whole directory when it has none.
  QzAccess GetServerInfo(ServerType* type, std::u16string* serverName) override;

  QzAccess UpLoadFile(const std::u16string& filePath, LoadFile kind) override;
  QzAccess DownLoadFile(const std::u16string& filePath, LoadFile kind) override;
  QzAccess GetQGOSStatus(AbstractConnector::DBConnection::MemoryStatusStruct* status) override;
  QzAccess GetQGMemoryStatus(
      AbstractConnector::DBConnection::QGMemoryStatusStruct* status) override;
  QzAccess GetCachedTabInfo(List* tables) override;
  QzAccess GetCachedTableUser(uint32_t handle, List* users) override;
  QzAccess GetAllConnectionInfo(List* connections) override;
  QzAccess EnableLog(uint8_t flag) override;
  QzAccess GetLogStatus(uint8_t* flag) override;  // *flag = 0
  QzAccess StopQG() override;
  QzAccess ResetStartupFile() override;
  QzAccess DownLoadStartupFile(const std::u16string& filePath) override;
  QzAccess FlushTable(const std::u16string& dbName, const std::u16string& tbName) override;
  QzAccess GetFirstRange(const std::u16string& dbName, const std::u16string& tbName,
                         int32_t keyIndex, RangeInfo* range) override;
  QzAccess GetNextRange(const std::u16string& dbName, const std::u16string& tbName,
                        int32_t keyIndex, const std::u16string& key, RangeInfo* range) override;
  QzAccess GetPreviousRange(const std::u16string& dbName, const std::u16string& tbName,
                            int32_t keyIndex, const std::u16string& key, RangeInfo* range) override;
  QzAccess GetLastRange(const std::u16string& dbName, const std::u16string& tbName,
                        int32_t keyIndex, RangeInfo* range) override;
  QzAccess GetDataSourceConnectorInfo(std::vector<int32_t>* first,
                                      std::vector<int32_t>* second) override;
  QzAccess GetClientInfo(uint32_t threadId,
                         AbstractConnector::DBConnection::ClientInfo* info) override;
  QzAccess GetClientConnectionInfo(uint32_t threadId,
                                   AbstractConnector::DBConnection::ConnectionInfo* info) override;
  QzAccess GetCachedTableID(uint32_t handle, List* tables) override;

 private:
  QzZWConnector* connector_;
  std::u16string encode_ = u"UTF-16";
};

}  // namespace merovane
