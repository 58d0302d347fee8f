// DBConnector: the host's view of a connection to one data source.
#pragma once

#include <cstdint>
#include <string>

#include "kestrion/db_records.h"
#include "kestrion/export.h"
#include "kestrion/qz_access.h"

namespace AbstractConnector::DBConnection {

class KESTRION_EXPORT DBConnector {
 public:
  DBConnector() = default;
  virtual ~DBConnector() = default;
  DBConnector(const DBConnector&) = delete;
  DBConnector& operator=(const DBConnector&) = delete;

  virtual ConnectionState State() const = 0;
  virtual std::u16string HostName() const = 0;
  virtual std::u16string PortNo() const = 0;
  virtual int32_t ConnectionType() const = 0;
  virtual std::u16string MajorVersion() const = 0;
  virtual std::u16string MinVersion() const = 0;
  virtual uint64_t Socket() const = 0;
  virtual std::u16string Version() const = 0;
  virtual int16_t GetLastError() const = 0;
  virtual std::u16string GetLastErrorString() const = 0;

  virtual Kestrion::QzAccess Open() = 0;
  virtual Kestrion::QzAccess Close() = 0;
};

}  // namespace AbstractConnector::DBConnection
