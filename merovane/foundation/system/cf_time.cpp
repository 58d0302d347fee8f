// Clock texts and the system version of the common functions.
#include <algorithm>
#include <cstdio>

#include "foundation/system/cf_system.h"
#include "platform/os/clock.h"

namespace merovane {
namespace {

namespace os = platform::os;

// Takes `amount` from `value`, borrowing one from `next` when it does not reach.
int Less(int value, int amount, int base, int* next) {
  if (value < amount) {
    value += base;
    *next -= 1;
  }
  return value - amount;
}

// Formats into `out`, which holds `room` bytes; the texts here always fit it.
template <typename... Values>
void Write(char* out, size_t room, const char* format, Values... values) {
  char text[128];
  const int length = std::snprintf(text, sizeof text, format, values...);
  const size_t copied = std::min(static_cast<size_t>(length < 0 ? 0 : length), room - 1);
  std::copy_n(text, copied, out);
  out[copied] = '\0';
}

}  // namespace

bool cfCurrentTime(char* pBuf, int iType) {
  if (pBuf == nullptr) return false;
  const os::SystemTime now = os::LocalNow();
  switch (iType) {
    case 0:
      Write(pBuf, 18, "%02u m:%02u s:%03u mil", static_cast<unsigned>(now.minute),
            static_cast<unsigned>(now.second), static_cast<unsigned>(now.millisecond));
      return true;
    case 1:
      Write(pBuf, 5, "%02u%02u", static_cast<unsigned>(now.hour),
            static_cast<unsigned>(now.minute));
      return true;
    default: return false;
  }
}

bool cfDifferentTime(const SYSTEMTIME* pStart, SYSTEMTIME* pEnd, char* pBuf) {
  if (pStart == nullptr || pEnd == nullptr || pBuf == nullptr) return false;
  int hour = pEnd->wHour, minute = pEnd->wMinute, second = pEnd->wSecond;
  const int milliseconds = Less(pEnd->wMilliseconds, pStart->wMilliseconds, 1000, &second);
  const int seconds = Less(second, pStart->wSecond, 60, &minute);
  const int minutes = Less(minute, pStart->wMinute, 60, &hour);
  // Days are not counted: an end on the next day is an end 24 hours later.
  const int hours = (hour - pStart->wHour + 24) % 24;
  // The end time keeps the borrows taken from it.
  pEnd->wSecond = static_cast<uint16_t>(second < 0 ? second + 60 : second);
  pEnd->wMinute = static_cast<uint16_t>(minute < 0 ? minute + 60 : minute);
  pEnd->wHour = static_cast<uint16_t>((hour + 24) % 24);
  Write(pBuf, 25, "%02u h:%02u m:%02u s:%03u mil", static_cast<unsigned>(hours),
        static_cast<unsigned>(minutes), static_cast<unsigned>(seconds),
        static_cast<unsigned>(milliseconds));
  return true;
}

int cfGetDayOfWeek() { return os::UtcNow().day_of_week; }

bool cfGetToday(char* pBuf, int iBufSize, int iType) {
  if (pBuf == nullptr) return false;
  const os::CivilDate today = os::LocalNow().date;
  const int year = today.year % 10000;
  switch (iType) {
    case 0:
      if (iBufSize <= 8) return false;
      Write(pBuf, 9, "%04d%02d%02d", year, today.month, today.day);
      return true;
    case 1:
      if (iBufSize <= 10) return false;
      Write(pBuf, 11, "%02d/%02d/%04d", today.day, today.month, year);
      return true;
    case 2:
      if (iBufSize <= 10) return false;
      Write(pBuf, 11, "%04d/%02d/%02d", year, today.month, today.day);
      return true;
    default: return false;
  }
}

// None of the system versions that the kit tells apart is this one.
int cfGetWindowVerison() { return 0; }

}  // namespace merovane
