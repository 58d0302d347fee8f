// The ledger through Merovane's public classes: a connection on the store's folder, the
// ledger's definition in its catalogue, and one cursor on the table.
#include <merovane/connector.h>
#include <merovane/data_table.h>
#include <merovane/database.h>

#include <filesystem>
#include <stdexcept>

#include "bench/store.h"
#include "platform/os/calendar.h"
#include "platform/os/utf.h"

namespace bench {
namespace {

using Kestrion::DateTime;
using Kestrion::Decimal;
using Kestrion::Period;
using merovane::ColumnType;
using merovane::QzAccess;

constexpr const char16_t* kDatabase = u"bench";
constexpr const char16_t* kTable = u"LEDGER";
constexpr const char16_t* kClass = u"LEDGER";
const Decimal kCent = Decimal::Parse("0.01");
// The columns in the definition's order.
constexpr int32_t kAcct = 0, kSeq = 1, kPeriod = 2, kPosted = 3, kAmount = 4, kMemo = 5;

std::u16string Wide(const std::string& text) { return platform::os::Utf8ToUtf16(text); }

// One DataTable serves all operations, so its record buffer and its position are shared state that
// one call leaves changed for the next. Create or Open must come first, since table_ is null until
// then.
class ConnectorStore final : public LedgerStore {
 public:
  explicit ConnectorStore(const std::string& folder) : folder_(folder), connection_(Wide(folder)) {}
  ~ConnectorStore() override { Close(); }

  // Discards whatever ledger the folder held. Close comes first so that this store no longer has
  // the files open when their folders are removed.
  void Create() override {
    Close();
    std::filesystem::remove_all(folder_ + "/master");
    std::filesystem::remove_all(folder_ + "/bench");
    std::filesystem::create_directories(folder_ + "/bench");
    Connect();
    merovane::QGDataBase catalogue(&connection_);
    catalogue.Initialize();
    catalogue.SetDDFHeader(kClass, kTable, 1, u"1", u"Ledger entries", u"");
    // The order of these calls gives the column numbers kAcct to kMemo, by which Append and
    // Columns address the table; moving a column here means renumbering there.
    catalogue.AddColumn(u"ACCT", ColumnType::String, 12);
    catalogue.AddColumn(u"SEQ", ColumnType::Numeric, 9, 0);
    catalogue.AddColumn(u"PERIOD", ColumnType::Period, 6);
    catalogue.AddColumn(u"POSTED", ColumnType::Date, 8, 0);
    catalogue.AddColumn(u"AMOUNT", ColumnType::Numeric, 11, 2);
    catalogue.AddColumn(u"MEMO", ColumnType::String, 40);
    // This is key 1, which Find reads by and the walks follow. ACCT repeats between rows, so SEQ
    // is what tells its entries apart.
    catalogue.SetKey({u"ACCT", u"SEQ"});
    catalogue.SetKey({u"POSTED", u"SEQ"});
    Check("define the ledger", catalogue.WriteDDF());
    catalogue.Dispose();
    OpenTable();
  }

  void Open() override {
    Close();
    Connect();
    OpenTable();
  }

  // Create, Open and the destructor all come through here, also when no table is open yet, hence
  // the null test. The table goes before the connection whose address it was given.
  void Close() override {
    if (table_ != nullptr) table_->CloseTable();
    table_.reset();
    connection_.Close();
  }

  void Append(const LedgerRow& row) override {
    table_->InitializeBuffer();
    Check("set", table_->Set(kAcct, Wide(row.acct)));
    Check("set", table_->Set(kSeq, row.seq));
    const platform::os::CivilDate posted = platform::os::CivilFromDays(row.posted);
    // PERIOD is worked out from the posting day, not taken from row.period: day 19000 is
    // 2022-01-08 and gives year 2022, period 1.
    Check("set", table_->Set(kPeriod, Period(posted.year, posted.month)));
    Check("set", table_->Set(kPosted, DateTime(posted.year, posted.month, posted.day)));
    Check("set", table_->Set(kAmount, Amount(row.amount)));
    Check("set", table_->Set(kMemo, Wide(row.memo)));
    Check("write", table_->Write());
  }

  bool Read(const std::string& acct, int64_t seq, LedgerRow* row) override {
    if (!Find(acct, seq)) return false;
    Columns(row);
    return true;
  }

  // The visitor gets the same LedgerRow each time, overwritten for the next row, so it must copy
  // what it keeps. It must also leave this store alone, because ReadNext goes on from the table's
  // current position.
  void Walk(const std::function<void(const LedgerRow&)>& visit) override {
    LedgerRow row;
    QzAccess step = table_->ReadFirst(1);
    for (; step == QzAccess::Success; step = table_->ReadNext(1)) {
      Columns(&row);
      visit(row);
    }
    // Running out of rows shows as NotFound and is the normal end; any other status that stopped
    // the loop is thrown.
    if (step != QzAccess::NotFound) Check("walk", step);
  }

  // The query view tests every row as the walk in key 1 order reaches it.
  int64_t Filter(const LedgerFilter& filter) override {
    Check("set the query", table_->SetQuery(Query(filter), false));
    int64_t count = 0;
    QzAccess step = table_->ReadFirst(1);
    for (; step == QzAccess::Success; step = table_->ReadNext(1)) ++count;
    // Cleared before the walk's own status is judged, so that a walk that ended in an error does
    // not leave the query set for later reads.
    Check("clear the query", table_->ClearQuery());
    if (step != QzAccess::NotFound) Check("filter", step);
    return count;
  }

  void WalkMatching(const LedgerFilter& filter,
                    const std::function<void(const LedgerRow&)>& visit) override {
    Check("set the query", table_->SetQuery(Query(filter), false));
    LedgerRow row;
    QzAccess step = table_->ReadFirst(1);
    for (; step == QzAccess::Success; step = table_->ReadNext(1)) {
      Columns(&row);
      visit(row);
    }
    Check("clear the query", table_->ClearQuery());
    if (step != QzAccess::NotFound) Check("walk the query", step);
  }

  bool Update(const std::string& acct, int64_t seq, int64_t amount) override {
    // Find loads the whole row into the buffer, so that only AMOUNT differs when Rewrite puts the
    // row back.
    if (!Find(acct, seq)) return false;
    Check("set", table_->Set(kAmount, Amount(amount)));
    const QzAccess result = table_->Rewrite();
    if (result == QzAccess::NotFound) return false;
    Check("rewrite", result);
    return true;
  }

  bool Delete(const std::string& acct, int64_t seq) override {
    // No read comes first here: the two key columns in the buffer are all that names the row to
    // delete.
    table_->InitializeBuffer();
    Check("set", table_->Set(kAcct, Wide(acct)));
    Check("set", table_->Set(kSeq, seq));
    const QzAccess result = table_->Delete();
    if (result == QzAccess::NotFound) return false;
    Check("delete", result);
    return true;
  }

  void RebuildIndex() override { Check("rebuild the index", table_->RebuildIndex()); }

 private:
  void Connect() { Check("open the connection", connection_.Open()); }

  // The filter in the query language: ACCT(<'…') AMOUNT(>…).
  static std::u16string Query(const LedgerFilter& filter) {
    // With acct_below AC002500 and amount_above 50000000 the text is ACCT(<'AC002500')
    // AMOUNT(>500000.00). The blanks that FormatDigits puts in front are cut off, while a minus
    // sign stays.
    const std::string above = FormatDigits(filter.amount_above, 11, 2);
    return u"ACCT(<'" + Wide(filter.acct_below) + u"') AMOUNT(>" +
           Wide(above.substr(above.find_first_not_of(' '))) + u")";
  }

  void OpenTable() {
    table_ = std::make_unique<merovane::DataTable>(&connection_, kDatabase, kTable, kClass);
    Check("open the ledger", table_->OpenTable({}));
  }

  // On success the row stays in the table's buffer, where Read picks it up through Columns and
  // Update alters it. A missing row is an answer, not an error.
  bool Find(const std::string& acct, int64_t seq) {
    table_->InitializeBuffer();
    Check("set", table_->Set(kAcct, Wide(acct)));
    Check("set", table_->Set(kSeq, seq));
    const QzAccess result = table_->Read(1);
    if (result == QzAccess::NotFound) return false;
    Check("read", result);
    return true;
  }

  void Columns(LedgerRow* row) {
    row->acct = platform::os::Utf16ToUtf8(table_->GetString(kAcct));
    row->seq = table_->GetLong(kSeq);
    const Period period = table_->GetPeriod(kPeriod);
    row->period = FormatDigits(period.Year() * 100 + period.PP(), 6, 0);
    const DateTime posted = table_->GetDateTime(kPosted);
    row->posted = platform::os::DaysFromCivil({posted.Year(), posted.Month(), posted.Day()});
    row->amount = Cents(table_->GetDecimal(kAmount));
    row->memo = platform::os::Utf16ToUtf8(table_->GetString(kMemo));
  }

  // An amount in cents as the column's two-place decimal, and back.
  static Decimal Amount(int64_t cents) { return Decimal(cents) * kCent; }

  // 123.45 becomes 12345; with two decimal places in the column the product is whole, so the
  // conversion drops nothing.
  static int64_t Cents(const Decimal& amount) { return (amount * 100).ToInt64(); }

  static void Check(const char* what, QzAccess status) {
    if (status != QzAccess::Success) {
      throw std::runtime_error(std::string("merovane ") + what + ": " +
                               Kestrion::QzAccessName(status));
    }
  }

  std::string folder_;
  merovane::QzZWConnector connection_;
  std::unique_ptr<merovane::DataTable> table_;
};

}  // namespace

std::unique_ptr<LedgerStore> MakeMerovaneStore(const std::string& folder) {
  return std::make_unique<ConnectorStore>(folder);
}

}  // namespace bench
