// DataTable: typed reads of the buffer.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "api/data_table_state.h"

namespace merovane {

using cursor::IndexOf;
using cursor::Log;
using cursor::LogOn;

namespace {

// The buffer value at `index` when its column has `type`, else null.
template <typename T>
const T* Typed(const DataTable::State& s, int32_t index, ColumnType type) {
  // The columns are tested before they are indexed for the type. The buffer needs its own bound
  // because BuildLists empties it first and leaves it empty when the column lists fail.
  if (index < 0 || static_cast<size_t>(index) >= s.columns.size() ||
      static_cast<size_t>(index) >= s.BufferSize() ||
      s.columns[static_cast<size_t>(index)].type != type) {
    // A column of another type ends here too, so a getter never converts: GetString on a Numeric
    // column gives an empty string, not the digits.
    return nullptr;
  }
  // BufferAt decodes this one column if it is still waiting and leaves the rest of the row
  // undecoded. The pointer leads into the buffer, so the getters return copies.
  return s.BufferAt(static_cast<size_t>(index)).Get<T>();
}

// Reads a Numeric column as T and throws when the value does not fit, instead of wrapping. A
// missing column, a column of another type and a stored zero all give 0.
template <typename T>
T Integer(const DataTable::State& s, int32_t index) {
  const Decimal* value = Typed<Decimal>(s, index, ColumnType::Numeric);
  if (!value) return 0;
  if constexpr (std::is_signed_v<T>) {
    int64_t n = value->ToInt64();
    // For int16_t, 40000 is above 32767 and throws. For int64_t this test can never be true, so
    // there the range rests on ToInt64 alone.
    if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) {
      throw std::overflow_error("value outside the integer's range");
    }
    return static_cast<T>(n);
  } else {
    // A negative value is refused only if something is left after dropping its fraction: -1.5
    // throws, while -0.4 truncates to zero and is read as 0.
    if (value->IsNegative() && !value->Truncate(0).IsZero()) {
      throw std::overflow_error("value outside the integer's range");
    }
    // The negatives that reach this line truncate to zero, so they skip the unsigned conversion.
    uint64_t n = value->IsNegative() ? 0 : value->ToUInt64();
    if (n > std::numeric_limits<T>::max()) {
      throw std::overflow_error("value outside the integer's range");
    }
    return static_cast<T>(n);
  }
}

// Start and end lines around a getter that has no lines of its own.
struct Traced {
  // Only the pointer is kept, so the name must outlive the object; the getters pass literals.
  const char16_t* name;
  explicit Traced(const char16_t* n) : name(n) {
    if (LogOn()) Log(std::u16string(name) + u" Start");
  }
  // Runs after the result is built, and also when Integer throws, so a failed read still gets its
  // End line.
  ~Traced() {
    if (LogOn()) Log(std::u16string(name) + u" End");
  }
};

}  // namespace

std::u16string DataTable::GetString(int32_t columnIndex) {
  if (LogOn()) Log(u"GetString Start--" + cursor::Number(columnIndex));
  const std::u16string* value = Typed<std::u16string>(*s_, columnIndex, ColumnType::String);
  std::u16string result = value ? *value : std::u16string();
  if (LogOn()) Log(u"GetString End--'" + result + u"'");
  return result;
}
std::u16string DataTable::GetString(const std::u16string& columnName) {
  if (LogOn()) Log(u"GetString Start--" + columnName);
  // The call by index logs its own pair of lines inside this one, and the value appears there.
  std::u16string result = GetString(IndexOf(*s_, columnName));
  if (LogOn()) Log(u"GetString End");
  return result;
}

DateTime DataTable::GetDateTime(int32_t columnIndex) {
  if (LogOn()) Log(u"GetDateTime Start--" + cursor::Number(columnIndex));
  const DateTime* value = Typed<DateTime>(*s_, columnIndex, ColumnType::Date);
  DateTime result = value ? *value : DateTime();
  if (LogOn()) {
    // The text takes 17 characters, as in 20240131 23:59:05, plus the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d %02d:%02d:%02d", result.Year(), result.Month(),
                  result.Day(), result.Hour(), result.Minute(), result.Second());
    Log(std::string("GetDateTime End--") + text);
  }
  return result;
}
DateTime DataTable::GetDateTime(const std::u16string& columnName) {
  if (LogOn()) Log(u"GetDateTime Start--" + columnName);
  DateTime result = GetDateTime(IndexOf(*s_, columnName));
  if (LogOn()) Log(u"GetDateTime End");
  return result;
}

Decimal DataTable::GetDecimal(int32_t columnIndex) {
  if (LogOn()) Log(u"GetDecimal Start--" + cursor::Number(columnIndex));
  const Decimal* value = Typed<Decimal>(*s_, columnIndex, ColumnType::Numeric);
  Decimal result = value ? *value : Decimal();
  if (LogOn()) Log("GetDecimal End--" + result.ToString());
  return result;
}
Decimal DataTable::GetDecimal(const std::u16string& columnName) {
  if (LogOn()) Log(u"GetDecimal Start");
  Decimal result = GetDecimal(IndexOf(*s_, columnName));
  if (LogOn()) Log(u"GetDecimal End");
  return result;
}

Period DataTable::GetPeriod(int32_t columnIndex) {
  Traced t(u"GetPeriod");
  const Period* value = Typed<Period>(*s_, columnIndex, ColumnType::Period);
  // The fallback is the smallest period, not a default-constructed one as in the getters above.
  return value ? *value : Period::MinValue();
}
Period DataTable::GetPeriod(const std::u16string& columnName) {
  Traced t(u"GetPeriod");
  return GetPeriod(IndexOf(*s_, columnName));
}

ByteArray DataTable::GetByteArray(int32_t columnIndex) {
  Traced t(u"GetByteArray");
  const ByteArray* value = Typed<ByteArray>(*s_, columnIndex, ColumnType::Binary);
  return value ? *value : ByteArray();
}
ByteArray DataTable::GetByteArray(const std::u16string& columnName) {
  Traced t(u"GetByteArray");
  return GetByteArray(IndexOf(*s_, columnName));
}

double DataTable::GetDouble(int32_t columnIndex) {
  Traced t(u"GetDouble");
  const Decimal* value = Typed<Decimal>(*s_, columnIndex, ColumnType::Numeric);
  return value ? value->ToDouble() : 0.0;
}
double DataTable::GetDouble(const std::u16string& columnName) {
  Traced t(u"GetDouble");
  return GetDouble(IndexOf(*s_, columnName));
}
float DataTable::GetFloat(int32_t columnIndex) {
  Traced t(u"GetFloat");
  const Decimal* value = Typed<Decimal>(*s_, columnIndex, ColumnType::Numeric);
  // Narrowing from double rounds to float precision: 16777217 comes back as 16777216.
  return value ? static_cast<float>(value->ToDouble()) : 0.0f;
}
float DataTable::GetFloat(const std::u16string& columnName) {
  Traced t(u"GetFloat");
  return GetFloat(IndexOf(*s_, columnName));
}

// Defines both overloads of one getter. The name is made a string and joined to the u prefix, so
// GetInt is traced as u"GetInt", a literal that Traced can point to.
#define MEROVANE_INTEGER_GETTER(Name, Type)                \
  Type DataTable::Name(int32_t columnIndex) {              \
    Traced t(u## #Name);                                   \
    return Integer<Type>(*s_, columnIndex);                \
  }                                                        \
  Type DataTable::Name(const std::u16string& columnName) { \
    Traced t(u## #Name);                                   \
    return Name(IndexOf(*s_, columnName));                 \
  }

// The signedness of each type picks the branch in Integer, and its limits set the range: 200 is
// returned by GetByte but throws in GetSByte.
MEROVANE_INTEGER_GETTER(GetLong, int64_t)
MEROVANE_INTEGER_GETTER(GetULong, uint64_t)
MEROVANE_INTEGER_GETTER(GetInt, int32_t)
MEROVANE_INTEGER_GETTER(GetUInt, uint32_t)
MEROVANE_INTEGER_GETTER(GetShort, int16_t)
MEROVANE_INTEGER_GETTER(GetUShort, uint16_t)
MEROVANE_INTEGER_GETTER(GetByte, uint8_t)
MEROVANE_INTEGER_GETTER(GetSByte, int8_t)

#undef MEROVANE_INTEGER_GETTER

}  // namespace merovane
