#include "merovane/connector.h"

#include <mutex>

#include "storage/catalogue/codebase_db.h"

namespace merovane {

namespace dbc = AbstractConnector::DBConnection;

namespace {
void DeleteCatalogue(CodeBaseDB* db) { delete db; }
}  // namespace

QzZWConnector::QzZWConnector(std::u16string enginePath)
    : engine_directory_(std::move(enginePath)), codebase_db_(nullptr, DeleteCatalogue) {}

QzZWConnector::QzZWConnector(std::u16string enginePath, int32_t /*dummy*/)
    : QzZWConnector(std::move(enginePath)) {}

QzZWConnector::~QzZWConnector() {
  state_ = dbc::ConnectionState::Closed;
  codebase_db_.reset();
}

QzAccess QzZWConnector::Open() {
  if (!codebase_db_) {
    // A half-built catalogue is freed by the unique_ptr when its construction throws.
    codebase_db_.reset(new CodeBaseDB(engine_directory_.c_str()));
  }
  state_ = dbc::ConnectionState::Open;
  return QzAccess::Success;
}

QzAccess QzZWConnector::Close() {
  codebase_db_.reset();
  state_ = dbc::ConnectionState::Closed;
  return QzAccess::Success;
}

QzAccess QzZWConnector::GetSessionData(const std::u16string& key, ColumnData* data) {
  if (data) *data = ColumnData();
  if (key.empty()) return QzAccess::NoSessionData;
  try {
    std::unique_lock<std::shared_mutex> guard(my_lock_);
    auto found = cls_list_.find(key);
    if (found == cls_list_.end()) return QzAccess::NotFound;
    // A count that cannot grow admits no further holder: wrapped, it would read as none left
    // and let a delete free lists still in use.
    if (found->second.UserCnt == INT16_MAX) return QzAccess::ErrorCaught;
    if (data) {
      data->Column = found->second.ColumnList;
      data->Key = found->second.KeyList;
    }
    ++found->second.UserCnt;
    return QzAccess::Success;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

QzAccess QzZWConnector::AddSessionData(const std::u16string& key, const ColumnData& data) {
  if (key.empty()) return QzAccess::NoSessionData;
  try {
    std::unique_lock<std::shared_mutex> guard(my_lock_);
    if (cls_list_.count(key)) return QzAccess::Duplicate;
    if (!data.Column || data.Column->empty() || !data.Key || data.Key->empty()) {
      return QzAccess::NoSessionData;
    }
    ClsInfo entry;
    entry.UserCnt = 1;
    entry.ColumnList = *data.Column;
    entry.KeyList = *data.Key;
    cls_list_.emplace(key, std::move(entry));
    return QzAccess::Success;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

QzAccess QzZWConnector::DeleteSessionData(const std::u16string& key) {
  if (key.empty()) return QzAccess::NoSessionData;
  try {
    std::unique_lock<std::shared_mutex> guard(my_lock_);
    auto found = cls_list_.find(key);
    if (found == cls_list_.end()) return QzAccess::NotFound;
    if (found->second.UserCnt > 1) {
      --found->second.UserCnt;
    } else {
      cls_list_.erase(found);
    }
    return QzAccess::Success;
  } catch (...) {
    return QzAccess::ErrorCaught;
  }
}

}  // namespace merovane
