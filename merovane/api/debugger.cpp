#include "merovane/debugger.h"

#include "merovane/connector.h"

namespace merovane {

namespace dbc = AbstractConnector::DBConnection;

QzAccess QGDebugger::GetQGVersion(std::u16string* version) {
  if (version) *version = u"V1_100_05";
  return QzAccess::Success;
}

QzAccess QGDebugger::GetServerInfo(ServerType* type, std::u16string* serverName) {
  if (type) *type = ServerType::Local;
  if (serverName) {
    const std::u16string& dir = connector_ ? connector_->EngineDirectory() : std::u16string();
    size_t cut = dir.find_last_of(u"\\/");
    *serverName = cut == std::u16string::npos ? dir : dir.substr(cut + 1);
  }
  return QzAccess::Success;
}

namespace {
constexpr QzAccess kNo = QzAccess::NotSupported;
template <typename T>
void Clear(T* out) {
  if (out) *out = T{};
}
}  // namespace

QzAccess QGDebugger::UpLoadFile(const std::u16string&, LoadFile) { return kNo; }
QzAccess QGDebugger::DownLoadFile(const std::u16string&, LoadFile) { return kNo; }
QzAccess QGDebugger::GetQGOSStatus(dbc::MemoryStatusStruct* status) {
  Clear(status);
  return kNo;
}
QzAccess QGDebugger::GetQGMemoryStatus(dbc::QGMemoryStatusStruct* status) {
  Clear(status);
  return kNo;
}
QzAccess QGDebugger::GetCachedTabInfo(List* tables) {
  Clear(tables);
  return kNo;
}
QzAccess QGDebugger::GetCachedTableUser(uint32_t, List* users) {
  Clear(users);
  return kNo;
}
QzAccess QGDebugger::GetAllConnectionInfo(List* connections) {
  Clear(connections);
  return kNo;
}
QzAccess QGDebugger::EnableLog(uint8_t) { return kNo; }
QzAccess QGDebugger::GetLogStatus(uint8_t* flag) {
  Clear(flag);
  return kNo;
}
QzAccess QGDebugger::StopQG() { return kNo; }
QzAccess QGDebugger::ResetStartupFile() { return kNo; }
QzAccess QGDebugger::DownLoadStartupFile(const std::u16string&) { return kNo; }
QzAccess QGDebugger::FlushTable(const std::u16string&, const std::u16string&) { return kNo; }
QzAccess QGDebugger::GetFirstRange(const std::u16string&, const std::u16string&, int32_t,
                                   RangeInfo* range) {
  Clear(range);
  return kNo;
}
QzAccess QGDebugger::GetNextRange(const std::u16string&, const std::u16string&, int32_t,
                                  const std::u16string&, RangeInfo* range) {
  Clear(range);
  return kNo;
}
QzAccess QGDebugger::GetPreviousRange(const std::u16string&, const std::u16string&, int32_t,
                                      const std::u16string&, RangeInfo* range) {
  Clear(range);
  return kNo;
}
QzAccess QGDebugger::GetLastRange(const std::u16string&, const std::u16string&, int32_t,
                                  RangeInfo* range) {
  Clear(range);
  return kNo;
}
QzAccess QGDebugger::GetDataSourceConnectorInfo(std::vector<int32_t>* first,
                                                std::vector<int32_t>* second) {
  Clear(first);
  Clear(second);
  return kNo;
}
QzAccess QGDebugger::GetClientInfo(uint32_t, dbc::ClientInfo* info) {
  Clear(info);
  return kNo;
}
QzAccess QGDebugger::GetClientConnectionInfo(uint32_t, dbc::ConnectionInfo* info) {
  Clear(info);
  return kNo;
}
QzAccess QGDebugger::GetCachedTableID(uint32_t, List* tables) {
  Clear(tables);
  return kNo;
}

}  // namespace merovane
