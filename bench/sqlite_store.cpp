// The ledger in SQLite, with its best fair settings: WAL, synchronous off, UTF-16 text, memory
// mapping, a 64 MB cache, a checkpoint every 10,000 pages, prepared statements, and the two
// unique keys as indexes.
#include <sqlite3.h>

#include <stdexcept>

#include "bench/store.h"
#include "platform/os/utf.h"

namespace bench {
namespace {

// Owns one prepared statement. Declaring the moves removes the copies, so a handle has a single
// owner and is finalized once; sqlite3_finalize ignores null, so an empty or moved-from object
// needs no check.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db) + " in " + sql);
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&& other) noexcept {
    // The swap hands the old handle to the right-hand object. In `*s = Statement()` that is a
    // temporary, so the old statement is finalized before the next line runs.
    std::swap(stmt_, other.stmt_);
    return *this;
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteStore final : public LedgerStore {
 public:
  explicit SqliteStore(const std::string& folder) : path_(folder + "/ledger.sqlite") {}
  ~SqliteStore() override { Close(); }

  void Create() override {
    std::remove(path_.c_str());
    std::remove((path_ + "-wal").c_str());
    std::remove((path_ + "-shm").c_str());
    Connect();
    // SQLite fixes the encoding once the database holds a table, so this precedes the first CREATE
    // TABLE.
    Exec("PRAGMA encoding='UTF-16'");
    Exec(
        "CREATE TABLE ledger(acct TEXT, seq INTEGER, period TEXT, posted INTEGER, "
        "amount INTEGER, memo TEXT)");
    Exec("CREATE UNIQUE INDEX ledger_key1 ON ledger(acct, seq)");
    Exec("CREATE UNIQUE INDEX ledger_key2 ON ledger(posted, seq)");
    // The statements name the table and ledger_key1, so they compile only after both exist.
    Prepare();
  }

  void Open() override {
    Connect();
    Prepare();
  }

  void Close() override {
    // Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is not finalized. A
    // second Close finds only nulls and does nothing.
    for (Statement* s : {&insert_, &read_, &scan_, &filter_, &update_, &delete_}) *s = Statement();
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
  }

  void Append(const LedgerRow& row) override {
    sqlite3_stmt* s = insert_.get();
    BindText(s, 1, row.acct);
    sqlite3_bind_int64(s, 2, row.seq);
    BindText(s, 3, row.period);
    sqlite3_bind_int64(s, 4, row.posted);
    sqlite3_bind_int64(s, 5, row.amount);
    BindText(s, 6, row.memo);
    Finish(s, "insert");
  }

  bool Read(const std::string& acct, int64_t seq, LedgerRow* row) override {
    sqlite3_stmt* s = read_.get();
    BindText(s, 1, acct);
    sqlite3_bind_int64(s, 2, seq);
    const int step = sqlite3_step(s);
    // The columns are copied out before the reset, which invalidates SQLite's column pointers.
    // With no match, `row` stays as it was.
    if (step == SQLITE_ROW) Columns(s, row);
    sqlite3_reset(s);
    if (step != SQLITE_ROW && step != SQLITE_DONE) Fail("read");
    return step == SQLITE_ROW;
  }

  void Walk(const std::function<void(const LedgerRow&)>& visit) override {
    sqlite3_stmt* s = scan_.get();
    LedgerRow row;
    int step;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) {
      Columns(s, &row);
      visit(row);
    }
    sqlite3_reset(s);
    if (step != SQLITE_DONE) Fail("scan");
  }

  int64_t Filter(const LedgerFilter& filter) override {
    sqlite3_stmt* s = filter_.get();
    BindText(s, 1, filter.acct_below);
    sqlite3_bind_int64(s, 2, filter.amount_above);
    // A count without GROUP BY yields one row even from an empty table, so any other outcome is an
    // error.
    if (sqlite3_step(s) != SQLITE_ROW) Fail("filter");
    const int64_t count = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    return count;
  }

  bool Update(const std::string& acct, int64_t seq, int64_t amount) override {
    sqlite3_stmt* s = update_.get();
    sqlite3_bind_int64(s, 1, amount);
    BindText(s, 2, acct);
    sqlite3_bind_int64(s, 3, seq);
    Finish(s, "update");
    // The pair (acct, seq) is unique, so the number of changed rows is 0 or 1, and 0 means there
    // was no such row.
    return sqlite3_changes(db_) == 1;
  }

  bool Delete(const std::string& acct, int64_t seq) override {
    sqlite3_stmt* s = delete_.get();
    BindText(s, 1, acct);
    sqlite3_bind_int64(s, 2, seq);
    Finish(s, "delete");
    return sqlite3_changes(db_) == 1;
  }

  void RebuildIndex() override { Exec("REINDEX ledger"); }

 private:
  void Connect() {
    Close();
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      Fail("open");
    }
    sqlite3_busy_timeout(db_, 60'000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=OFF");
    Exec("PRAGMA mmap_size=4294967296");
    // A negative size counts KiB rather than pages: 65536 KiB is 64 MB.
    Exec("PRAGMA cache_size=-65536");
    Exec("PRAGMA wal_autocheckpoint=10000");
  }

  void Prepare() {
    insert_ = Statement(db_, "INSERT INTO ledger VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    read_ = Statement(db_,
                      "SELECT acct, seq, period, posted, amount, memo FROM ledger "
                      "WHERE acct = ?1 AND seq = ?2");
    // INDEXED BY makes the preparation fail when the index cannot be used. Its order already
    // satisfies ORDER BY, so no sort is needed.
    scan_ = Statement(db_,
                      "SELECT acct, seq, period, posted, amount, memo FROM ledger "
                      "INDEXED BY ledger_key1 ORDER BY acct, seq");
    // The unary plus keeps the index from narrowing the walk: every row is tested.
    filter_ = Statement(db_,
                        "SELECT count(*) FROM ledger INDEXED BY ledger_key1 "
                        "WHERE +acct < ?1 AND amount > ?2");
    update_ = Statement(db_, "UPDATE ledger SET amount = ?1 WHERE acct = ?2 AND seq = ?3");
    delete_ = Statement(db_, "DELETE FROM ledger WHERE acct = ?1 AND seq = ?2");
  }

  void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message != nullptr ? message : "error";
      sqlite3_free(message);
      throw std::runtime_error("sqlite: " + text + " in " + sql);
    }
  }

  // SQLITE_STATIC means SQLite keeps the pointer without copying, so the text must live until the
  // statement has been stepped. Each parameter number has its own slot in wide_: parameters count
  // from 1 to 6, hence seven slots with slot 0 idle. The length is in bytes, so 5 code units are
  // passed as 10.
  void BindText(sqlite3_stmt* s, int index, const std::string& text) {
    std::u16string& wide = wide_[index];
    wide = platform::os::Utf8ToUtf16(text);
    sqlite3_bind_text16(s, index, wide.data(), static_cast<int>(wide.size() * 2), SQLITE_STATIC);
  }

  static std::string Text(sqlite3_stmt* s, int column) {
    // The text is fetched before its length, because this call may convert the value and the
    // length must describe the converted form. 10 bytes make 5 code units.
    const auto* wide = static_cast<const char16_t*>(sqlite3_column_text16(s, column));
    const int bytes = sqlite3_column_bytes16(s, column);
    return platform::os::Utf16ToUtf8(std::u16string_view(wide, static_cast<size_t>(bytes / 2)));
  }

  static void Columns(sqlite3_stmt* s, LedgerRow* row) {
    row->acct = Text(s, 0);
    row->seq = sqlite3_column_int64(s, 1);
    row->period = Text(s, 2);
    row->posted = sqlite3_column_int64(s, 3);
    row->amount = sqlite3_column_int64(s, 4);
    row->memo = Text(s, 5);
  }

  void Finish(sqlite3_stmt* s, const char* what) {
    const int step = sqlite3_step(s);
    // The reset comes before the check, so a failed statement, say an insert with a duplicate key,
    // can still be bound and run again.
    sqlite3_reset(s);
    if (step != SQLITE_DONE) Fail(what);
  }

  [[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("sqlite ") + what + ": " +
                             (db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open"));
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  Statement insert_, read_, scan_, filter_, update_, delete_;
  std::u16string wide_[7];
};

}  // namespace

std::unique_ptr<LedgerStore> MakeSqliteStore(const std::string& folder) {
  return std::make_unique<SqliteStore>(folder);
}

}  // namespace bench
