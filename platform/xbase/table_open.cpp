// Opening, creating, closing and removing tables; fields and tags.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os/bytes.h"
#include "platform/os/path.h"
#include "platform/xbase/table.h"

namespace platform::xbase {
namespace {

constexpr char kReuseTag[] = "DEL4REUSE";
// How often an open follows a name whose file was replaced while it waited.
constexpr int kReopens = 3;

int OpenError(CODE4* code, int error) {
  // With failed-open reporting off every open failure reads as "cannot be opened".
  if (code->errOpen == 0 && (error == e4fileFind || error == e4open)) error = r4noOpen;
  return Fail(code, error);
}

int LoadTags(DATA4St* data) {
  IndexFile* cdx = data->cdx.get();
  for (const TagHeader& header : cdx->tags()) {
    auto tag = std::make_unique<TAG4St>();
    tag->data = data;
    tag->header = header;
    if (KeyExpression::Parse(header.expression, data->layout, &tag->key) != 0 ||
        FilterExpression::Parse(header.filter, &tag->filter) != 0)
      return e4expr;
    if (tag->key.length() != header.key_length) return e4index;
    if ((header.options & 0x05) != 0) tag->unique = data->code->errDefaultUnique;
    if (header.name == kReuseTag) data->reuse = tag.get();
    data->tags.push_back(std::move(tag));
  }
  if (data->reuse != nullptr &&
      (data->reuse->key.type() != KeyType::kNumber || data->reuse->filter.empty()))
    data->reuse = nullptr;
  return 0;
}

int OpenTable(CODE4* code, const std::string& path, DATA4St* data) {
  data->code = code;
  data->dbf_path = path;
  // A table removed or replaced while this waited for its mark is not the table the name now
  // stands for: its index file would be another table's, and what was written to it lost. The
  // name is opened again.
  for (int attempt = 0;; ++attempt) {
    if (const int error = data->dbf.Open(path, true)) return error == ENOENT ? e4fileFind : e4open;
    if (TakeOpenMark(data->dbf.file(), code->accessMode == OPEN4DENY_RW) != 0) return e4open;
    bool same = false;
    if (data->dbf.file().IsStillAtPath(&same) != 0) return e4open;
    if (same) break;
    data->dbf.Close();
    if (attempt == kReopens) return e4open;
  }
  if (data->dbf.Reach(12) != 0) return e4data;
  const uint32_t header_length = platform::os::LoadU16(data->dbf.data() + 8);
  if (data->dbf.Reach(header_length) != 0) return e4data;
  if (const int error = ParseLayout(std::span(data->dbf.data(), header_length), &data->layout))
    return error;
  data->record.assign(data->layout.record_length, ' ');
  for (const FieldLayout& layout : data->layout.fields)
    data->fields.push_back(std::make_unique<FIELD4St>(FIELD4St{data, layout}));
  if ((data->layout.flags & kHasIndexFlag) != 0) {
    data->cdx_path = IndexPathFor(path);
    data->cdx = std::make_unique<IndexFile>();
    if (const int error = data->cdx->Open(data->cdx_path, true)) return error;
    if (const int error = LoadTags(data)) return error;
    if (const int error = TakeLatchSlot(data)) return error;
  }
  return 0;
}

// The tags' headers, checked against the fields before any file is written.
int TagHeaders(const Code4State& state, const TAG4INFO* tags, const TableLayout& layout,
               std::vector<TagHeader>* headers) {
  const uint32_t block_size = state.block_size;
  uint32_t key_limit = block_size == 4096 ? 1022 : 240;
  if (state.key_limit > 0) key_limit = std::min<uint32_t>(key_limit, state.key_limit);
  for (const TAG4INFO* info = tags; info != nullptr && info->name != nullptr; ++info) {
    TagHeader tag;
    tag.name = info->name;
    std::transform(tag.name.begin(), tag.name.end(), tag.name.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    tag.expression = info->expression == nullptr ? "" : info->expression;
    tag.filter = info->filter == nullptr ? "" : info->filter;
    if (tag.name == kReuseTag && tag.expression.empty()) {
      tag.expression = "RECNO()";
      tag.filter = "DELETED()";
    }
    const bool bad_name =
        tag.name.empty() || tag.name.size() > 10 ||
        std::any_of(headers->begin(), headers->end(),
                    [&](const TagHeader& other) { return other.name == tag.name; });
    if (bad_name) return e4tagName;
    KeyExpression key;
    FilterExpression filter;
    if (KeyExpression::Parse(tag.expression, layout, &key) != 0 ||
        FilterExpression::Parse(tag.filter, &filter) != 0)
      return e4expr;
    if (key.length() > key_limit) return e4keyLen;
    if (info->unique != 0 && info->unique != r4unique && info->unique != e4unique) return e4parm;
    if (512 + tag.expression.size() + tag.filter.size() + 2 >
        (block_size == 512 ? 1024 : block_size))
      return e4expr;
    tag.key_length = key.length();
    tag.options =
        static_cast<uint8_t>(0x60 | (filter.empty() ? 0 : 0x08) | (info->unique != 0 ? 0x04 : 0));
    tag.descending = info->descending != 0;
    headers->push_back(std::move(tag));
  }
  return 0;
}

// Both files are written under temporary names, synced, and put in place under a lock on their
// folder, the index first: a table is never seen without its index, of two creators one wins
// and the other finds the table there, and after a power loss the names stand for whole files.
int WriteTableFiles(const CODE4& code, const std::string& path, std::vector<std::byte> header,
                    bool has_index, const std::vector<TagHeader>& tags, const TableLayout& layout) {
  const std::string folder(platform::os::DirectoryOf(path));
  platform::os::File folder_lock;
  if (platform::os::File::Open(folder.empty() ? "." : folder, platform::os::OpenMode::kRead,
                               &folder_lock) != 0 ||
      folder_lock.LockWhole() != 0)
    return e4create;
  if (code.safety != 0 && platform::os::Exists(path)) return r4noCreate;
  const std::string cdx_path = IndexPathFor(path);
  std::string temporary;
  header.push_back(std::byte{0x1A});
  if (platform::os::WriteBeside(path, header, 0644, &temporary) != 0) return e4write;
  int error = 0;
  // The index is written under a name of the same kind as the table's, beside its own place.
  std::string cdx_temporary;
  if (has_index) {
    platform::os::File reserved;
    error = platform::os::CreateBeside(cdx_path, &reserved, &cdx_temporary) != 0 ? e4create : 0;
    reserved.Close();
    if (error == 0)
      error = IndexFile::Create(cdx_temporary, code.state->block_size, tags, layout.record_length);
  }
  if (error == 0 && has_index && platform::os::Rename(cdx_temporary, cdx_path) != 0)
    error = e4create;
  if (error == 0 && platform::os::Rename(temporary, path) != 0) error = e4create;
  if (error != 0) {
    platform::os::Remove(temporary);
    if (has_index) {
      if (!cdx_temporary.empty()) platform::os::Remove(cdx_temporary);
      // An index put in place for a table that did not follow it is nobody's.
      if (!platform::os::Exists(path)) platform::os::Remove(cdx_path);
    }
    return error;
  }
  folder_lock.UnlockWhole();
  return 0;
}

}  // namespace

DATA4* d4open(CODE4* code, const char* name) {
  if (code == nullptr || code->state == nullptr || name == nullptr) return nullptr;
  auto data = std::make_unique<DATA4St>();
  if (const int error = OpenTable(code, TablePath(code, name, true), data.get())) {
    OpenError(code, error);
    return nullptr;
  }
  code->state->tables.push_back(data.get());
  DATA4St* table = data.release();
  d4top(table);
  return table;
}

DATA4* d4create(CODE4* code, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags) {
  if (code == nullptr || code->state == nullptr || name == nullptr) return nullptr;
  const std::string path = TablePath(code, name, true);
  const bool has_index = tags != nullptr && tags[0].name != nullptr;
  TableLayout layout;
  std::vector<std::byte> header;
  std::vector<TagHeader> headers;
  int error = BuildLayout(fields, has_index, &layout, &header);
  if (error == 0) error = TagHeaders(*code->state, tags, layout, &headers);
  if (error == 0) error = WriteTableFiles(*code, path, header, has_index, headers, layout);
  if (error != 0) {
    Fail(code, error);
    return nullptr;
  }
  return d4open(code, name);
}

int d4close(DATA4* data) {
  if (data == nullptr) return e4parm;
  const int result = Flush(data);
  UnlockAll(data);
  auto& tables = data->code->state->tables;
  tables.erase(std::remove(tables.begin(), tables.end(), data), tables.end());
  delete data;
  // A last change that could not be written (a duplicate, a row another holds) is lost with the
  // buffer: the caller hears of it.
  return result;
}

int d4remove(DATA4* data) {
  if (data == nullptr) return e4parm;
  const std::string dbf = data->dbf_path;
  const std::string cdx = data->cdx_path;
  // The names go while the table is still held, so that nobody takes it in between; one who
  // opened it before finds its name gone once it has the table.
  // The index goes only after its table: a table left without it would neither open nor be
  // removed again.
  int result = platform::os::Remove(dbf) == 0 ? 0 : e4close;
  if (result == 0 && !cdx.empty() && platform::os::Remove(cdx) != 0) result = e4close;
  d4close(data);
  return result;
}

int d4flush(DATA4* data) {
  if (data == nullptr) return e4parm;
  if (const int error = Flush(data)) return error;
  if (data->dbf.Sync() != 0) return Fail(data->code, e4write);
  if (data->cdx != nullptr && data->cdx->Sync() != 0) return Fail(data->code, e4write);
  return 0;
}

int d4numFields(DATA4* data) {
  return data == nullptr ? e4parm : static_cast<int>(data->fields.size());
}

FIELD4* d4fieldJ(DATA4* data, int number) {
  if (data == nullptr || number < 1 || number > static_cast<int>(data->fields.size()))
    return nullptr;
  return data->fields[number - 1].get();
}

int d4fieldNumber(DATA4* data, const char* name) {
  if (data == nullptr || name == nullptr) return e4parm;
  const int index = data->layout.Find(name);
  return index < 0 ? e4fieldName : index + 1;
}

FIELD4* d4field(DATA4* data, const char* name) {
  const int number = d4fieldNumber(data, name);
  return number > 0 ? data->fields[number - 1].get() : nullptr;
}

uint32_t d4recCount(DATA4* data) { return data == nullptr ? 0 : RecordCount(data); }

TAG4* d4tagNext(DATA4* data, TAG4* tag) {
  if (data == nullptr || data->tags.empty()) return nullptr;
  if (tag == nullptr) return data->tags.front().get();
  for (size_t i = 0; i + 1 < data->tags.size(); ++i) {
    if (data->tags[i].get() == tag) return data->tags[i + 1].get();
  }
  return nullptr;
}

void d4tagSelect(DATA4* data, TAG4* tag) {
  if (data == nullptr) return;
  data->selected = tag;
  ForgetPositions(data);
}

TAG4* d4tagDefault(DATA4* data) {
  return data == nullptr || data->tags.empty() ? nullptr : data->tags.front().get();
}
TAG4* d4tagSelected(DATA4* data) { return data == nullptr ? nullptr : data->selected; }
const char* t4alias(TAG4* tag) { return tag == nullptr ? "" : tag->header.name.c_str(); }
const char* t4expr(TAG4* tag) { return tag == nullptr ? "" : tag->header.expression.c_str(); }
int t4fieldOffset(TAG4* tag, FIELD4* field) {
  if (tag == nullptr || field == nullptr || field->data != tag->data) return -1;
  return static_cast<int>(tag->key.CopyOf(field->layout.offset, field->layout.length));
}
uint32_t t4keyLen(TAG4* tag) { return tag == nullptr ? 0 : tag->key.length(); }
int t4keyOfRecord(TAG4* tag, uint8_t* out) {
  if (tag == nullptr || out == nullptr) return e4parm;
  tag->key.Evaluate(tag->data->record.data(), tag->data->recno, out);
  return 0;
}
int t4unique(TAG4* tag) { return tag == nullptr ? 0 : tag->unique; }

char* f4ptr(FIELD4* field) {
  return reinterpret_cast<char*>(field->data->record.data() + field->layout.offset);
}
uint32_t f4len(FIELD4* field) { return field->layout.length; }
int f4decimals(FIELD4* field) { return field->layout.decimals; }
int f4type(FIELD4* field) { return field->layout.binary ? 'Z' : field->layout.type; }
const char* f4name(FIELD4* field) { return field->layout.name.c_str(); }

char* f4str(FIELD4* field) {
  std::vector<char>& text = field->data->code->state->text;
  text.assign(field->layout.length + 2, '\0');
  std::memcpy(text.data(), f4ptr(field), field->layout.length);
  return text.data();
}

namespace {

// Whether the record buffer may change now; when lock enforcement refuses it, the failure is
// set on the context.
bool MayAssign(DATA4St* data) {
  if (data->code->lockEnforce != 0 && !data->appending && !HoldsRecord(data, data->recno)) {
    Fail(data->code, e4lock);
    return false;
  }
  return true;
}

}  // namespace

int f4assignRun(FIELD4* field, const char* bytes, uint32_t count) {
  if (field == nullptr || bytes == nullptr) return e4parm;
  DATA4St* data = field->data;
  if (field->layout.offset + uint64_t{count} > data->record.size()) return Fail(data->code, e4parm);
  if (!MayAssign(data)) return e4lock;
  std::memmove(f4ptr(field), bytes, count);
  data->changed = true;
  return 0;
}

void f4assignN(FIELD4* field, const char* bytes, uint32_t count) {
  if (field == nullptr) return;
  DATA4St* data = field->data;
  if (!MayAssign(data)) return;
  char* target = f4ptr(field);
  const uint32_t length = field->layout.length;
  const uint32_t copied = bytes == nullptr ? 0 : std::min(count, length);
  if (copied > 0) std::memmove(target, bytes, copied);
  std::memset(target + copied, ' ', length - copied);
  field->data->changed = true;
}

}  // namespace platform::xbase
