/*
 * Makes ledger rows from a seed and a sequence number, digests rows, and converts numbers and
 * dates to and from fixed-width text. The random columns draw on Mix, each with a stream number of
 * its own, so a row or an updated amount can be computed alone and in any order. Checksum chains
 * each row into the value left by the one before. The conversions pair up: ParseDigits reads what
 * FormatDigits wrote, and the date functions are built on those two.
 */
#include "bench/ledger.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "platform/os/calendar.h"

namespace bench {
namespace {

uint64_t SplitMix(uint64_t x) {
  x += 0x9e3779b97f4a7c15u;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

constexpr const char* kWords[] = {
    "rent",   "invoice", "refund",   "freight",  "salary",  "deposit", "office",   "travel",
    "repair", "license", "interest", "supplies", "customs", "fee",     "transfer", "advance"};

const int64_t kFirstPosted = platform::os::DaysFromCivil({2022, 1, 1});

}  // namespace

// Multiplying by 8 leaves room for streams 0 to 7: seq 3 with stream 2 gives 26, and no other pair
// in that range does. A stream of 8 would coincide with stream 0 of the next row.
uint64_t LedgerGenerator::Mix(int64_t seq, uint64_t stream) const {
  return SplitMix(seed_ ^ SplitMix(static_cast<uint64_t>(seq) * 8 + stream));
}

std::string LedgerGenerator::AccountName(int32_t number) {
  std::string name = "AC000000";
  for (int i = 7; i >= 2 && number > 0; --i, number /= 10)
    name[i] = static_cast<char>('0' + number % 10);
  return name;
}

std::string LedgerGenerator::Account(int64_t seq) const {
  return AccountName(static_cast<int32_t>(Mix(seq, 1) % kAccounts));
}

int64_t LedgerGenerator::UpdatedAmount(int64_t seq) const {
  // The remainder is taken while the value is unsigned, so amounts run from -100000000 to 99999999
  // cents; the lowest, -1000000.00, just fills AMOUNT's 11 places.
  return static_cast<int64_t>(Mix(seq, 4) % 2'000'000'00) - 1'000'000'00;
}

LedgerRow LedgerGenerator::Row(int64_t seq) const {
  LedgerRow row;
  row.acct = Account(seq);
  row.seq = seq;
  row.posted = kFirstPosted + static_cast<int64_t>(Mix(seq, 2) % kPostedDays);
  const platform::os::CivilDate date = platform::os::CivilFromDays(row.posted);
  row.period = FormatDigits(date.year * 100 + date.month, 6, 0);
  row.amount = static_cast<int64_t>(Mix(seq, 3) % 2'000'000'00) - 1'000'000'00;
  uint64_t words = Mix(seq, 5);
  row.memo = kWords[words % 16];
  for (int i = 0; i < 4; ++i) {
    words /= 16;
    const std::string word = kWords[words % 16];
    // Five words with their blanks can reach 44 characters, so a word that would pass MEMO's 40
    // ends the text.
    if (row.memo.size() + 1 + word.size() > 40) break;
    row.memo += ' ';
    row.memo += word;
  }
  return row;
}

// Shuffling the full list and then cutting it keeps the numbers distinct; a count above rows gives
// all the rows.
std::vector<int64_t> LedgerGenerator::Pick(int64_t rows, int64_t count, uint64_t stream) const {
  std::vector<int64_t> all(static_cast<size_t>(rows));
  std::iota(all.begin(), all.end(), int64_t{1});
  std::mt19937_64 random(SplitMix(seed_ + stream));
  std::shuffle(all.begin(), all.end(), random);
  all.resize(static_cast<size_t>(std::min(rows, count)));
  return all;
}

void Checksum::Add(const LedgerRow& row) {
  auto mix = [this](uint64_t part) { value_ = SplitMix(value_ ^ part) * 0x100000001b3u; };
  auto text = [&mix](const std::string& s) {
    uint64_t h = 0x84222325u;
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3u;
    mix(h ^ s.size());
  };
  text(row.acct);
  mix(static_cast<uint64_t>(row.seq));
  text(row.period);
  mix(static_cast<uint64_t>(row.posted));
  mix(static_cast<uint64_t>(row.amount));
  text(row.memo);
  ++rows_;
}

std::string FormatDigits(int64_t value, int width, int decimals) {
  const bool negative = value < 0;
  // Negating as unsigned also works for the lowest int64_t, whose positive counterpart does not
  // fit the signed type.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string text(static_cast<size_t>(width), ' ');
  int at = width - 1;
  // Works from right to left and puts at least one digit before the point: -5 with width 11 and
  // two decimals gives six blanks and -0.05.
  for (int digit = 0; at >= 0 && (digit <= decimals || magnitude > 0); ++digit) {
    if (decimals > 0 && digit == decimals) text[static_cast<size_t>(at--)] = '.';
    if (at < 0) break;
    text[static_cast<size_t>(at--)] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (negative && at >= 0) text[static_cast<size_t>(at)] = '-';
  return text;
}

bool ParseDigits(const char* text, int width, int decimals, int64_t* value) {
  int i = 0;
  while (i < width && text[i] == ' ') ++i;
  const bool negative = i < width && text[i] == '-';
  if (negative) ++i;
  int64_t result = 0;
  int fraction = -1;
  for (; i < width; ++i) {
    if (text[i] == '.' && fraction < 0) {
      fraction = 0;
    } else if (text[i] >= '0' && text[i] <= '9') {
      result = result * 10 + (text[i] - '0');
      if (fraction >= 0) ++fraction;
    } else {
      return false;
    }
  }
  // Missing decimals are made up with zeros: when two are asked for, 12 and 12.00 both give 1200.
  for (int f = std::max(fraction, 0); f < decimals; ++f) result *= 10;
  *value = negative ? -result : result;
  return true;
}

std::string FormatDate(int64_t days) {
  const platform::os::CivilDate date = platform::os::CivilFromDays(days);
  return FormatDigits(date.year * 10000 + date.month * 100 + date.day, 8, 0);
}

bool ParseDate(const char* text, int64_t* days) {
  int64_t number = 0;
  if (!ParseDigits(text, 8, 0, &number)) return false;
  const auto year = static_cast<int32_t>(number / 10000);
  const auto month = static_cast<int32_t>(number / 100 % 100);
  const auto day = static_cast<int32_t>(number % 100);
  if (!platform::os::IsValidDate(year, month, day)) return false;
  *days = platform::os::DaysFromCivil({year, month, day});
  return true;
}

}  // namespace bench
