// Construction, opening (with the header repair), creating from a definition, and closing.
#include <algorithm>

#include "foundation/text/codepage.h"
#include "platform/xbase/context_setup.h"
#include "storage/definition/ddf_fmt.h"
#include "storage/table/codebase_tb.h"
#include "storage/table/create_info.h"

namespace merovane {

using namespace platform::xbase;

CodeBaseTB::CodeBaseTB(CODE4* code, const char16_t* pFileName) : code_(code) {
  MemCreate(&pool_, 4096);
  if (pFileName == nullptr) return;
  char* name = nullptr;
  int used = 0;
  const int length = static_cast<int>(QzTstrlen(pFileName)) + 1;
  // The name as the context takes it: UTF-8 holds every path, code page 950 only some.
  const uint32_t code_page = code != nullptr && code->utf8Names == 1 ? CP_UTF8 : kCodePage950;
  if (TCHAR_To_Char(&pool_, pFileName, length, &name, &used, code_page, WC_COMPOSITECHECK))
    name_ = name;
}

CodeBaseTB::~CodeBaseTB() {
  FreeMem();
  if (view_) {
    delete criteria_;
    criteria_ = nullptr;
  }
  MemDestroy(pool_);
}

void CodeBaseTB::SetExpectedLayout(uint32_t ulFieldCount, uint32_t ulKeyCount) {
  expected_fields_ = ulFieldCount;
  expected_keys_ = ulKeyCount;
}

CodeBaseTB::FIELD4* CodeBaseTB::GetField(uint32_t ulFieldNo) const {
  return ulFieldNo >= 1 && ulFieldNo <= fields_.size() ? fields_[ulFieldNo - 1] : nullptr;
}

void CodeBaseTB::FreeBlock(void* pBlock, uint32_t ulSize) { MemFree(&pool_, pBlock, ulSize); }

int32_t CodeBaseTB::Open(DDFFmt* pDDF) { return OpenFile(true, pDDF); }

int32_t CodeBaseTB::OpenExisting() { return OpenFile(false, nullptr); }

int32_t CodeBaseTB::OpenFile(bool create_allowed, DDFFmt* pDDF) {
  if (open_ || view_ || code_ == nullptr || name_ == nullptr) return kTbFail;
  error4set(code_, 0);
  bool corrupted = false;
  checkDbfHeader(code_, name_, &corrupted);
  if (corrupted) {
    // Mended only where nobody else has the table open, and the tags are rebuilt in the same
    // repair; users that come meanwhile wait for the repair's hold to end rather than find the
    // table held. A count that disagrees with the file comes only from a writer other than this
    // engine, whose own unfinished changes recovery undoes: so the table is opened once first,
    // which lets recovery take away the row that a writer killed before counting it left past
    // the count, and only what then still disagrees is mended. The count and the tags are two
    // steps: the tags are marked unfinished before the count is written, so that a repairer
    // killed between them leaves the next user's recovery to rebuild them.
    CODE4* alone = InitTBCode4(true, true, 0);
    FILE4St hold;
    if (file4repairHold(&hold, alone, name_) == 0) {
      error4set(alone, 0);
      bool marked = false;
      if (DATA4* data = d4open(alone, name_)) {
        marked = d4reindexDue(data) == 0;
        d4close(data);
      }
      bool changed = false;
      fixDbfHeader(alone, name_, &changed);
      if (changed || marked) {
        error4set(alone, 0);
        if (DATA4* data = d4open(alone, name_)) {
          d4reindex(data);
          d4close(data);
        }
      }
      file4close(&hold);
    }
    UnInitCode4(alone);
  }
  error4set(code_, 0);
  DATA4* data = d4open(code_, name_);
  if (data == nullptr) {
    const int error = code_->errorCode;
    if (error != e4fileFind && error != r4noOpen) return error;
    if (!create_allowed || pDDF == nullptr) return kTbNoTable;
    error4set(code_, 0);
    if (const int32_t built = CreateField4Info(pDDF)) {
      FreeMem();
      return built;
    }
    if (const int32_t built = CreateTag4Info(pDDF)) {
      FreeMem();
      return built;
    }
    data = d4create(code_, name_, create_->fields.data(), create_->tags.data());
    const int error_code = code_->errorCode;
    delete create_;
    create_ = nullptr;
    if (data == nullptr && error_code == r4noCreate) {
      // Another user made the table after the open above found none: open the one it made. A
      // table that still does not open (another holds it alone) keeps the refusal.
      error4set(code_, 0);
      data = d4open(code_, name_);
    }
    if (data == nullptr) {
      FreeMem();
      return error_code != 0 ? error_code : kTbFail;
    }
  }
  if (!create_allowed) {
    const bool fields_ok =
        expected_fields_ == 0 || static_cast<uint32_t>(d4numFields(data)) == expected_fields_;
    uint32_t tags = 0;
    for (TAG4* tag = d4tagNext(data, nullptr); tag != nullptr; tag = d4tagNext(data, tag)) ++tags;
    const uint32_t keys = tags > 0 ? tags - 1 : 0;
    if (!fields_ok || keys < expected_keys_) {
      d4close(data);
      return kTbFail;
    }
  }
  return TakeHandles(data);
}

int32_t CodeBaseTB::TakeHandles(DATA4* data) {
  data_ = data;
  field_count_ = static_cast<uint32_t>(std::max(d4numFields(data), 0));
  fields_.clear();
  raw_length_ = 0;
  fields_adjacent_ = true;
  uint32_t virtual_chars = 0;
  for (uint32_t i = 1; i <= field_count_; ++i) {
    FIELD4* field = d4fieldJ(data, static_cast<int>(i));
    if (!fields_.empty() && f4ptr(field) != f4ptr(fields_.back()) + f4len(fields_.back()))
      fields_adjacent_ = false;
    fields_.push_back(field);
    raw_length_ += f4len(field);
    virtual_chars += f4type(field) == 'Z' ? (f4len(field) + 1) / 2 : f4len(field);
  }
  virtual_length_ = virtual_chars;
  tags_.clear();
  TAG4* first = d4tagNext(data, nullptr);
  for (TAG4* tag = d4tagNext(data, first); first != nullptr && tag != nullptr;
       tag = d4tagNext(data, tag))
    tags_.push_back(tag);
  key_count_ = static_cast<uint32_t>(tags_.size());
  tags_.push_back(nullptr);
  if (!view_) d4tagSelect(data, key_count_ > 0 ? tags_[0] : nullptr);
  open_ = true;
  return kTbOk;
}

void CodeBaseTB::ReleaseHandles() {
  fields_.clear();
  tags_.clear();
  key_count_ = 0;
  field_count_ = 0;
  raw_length_ = 0;
  virtual_length_ = 0;
  data_ = nullptr;
  open_ = false;
}

void CodeBaseTB::DetachViews() {
  // A view borrows this table's handle: once the handle goes, so does every view's hold on it.
  for (CodeBaseTB* view : views_) {
    view->DetachViews();
    view->ReleaseHandles();
    view->viewed_ = nullptr;
  }
  views_.clear();
}

void CodeBaseTB::FreeMem() {
  delete create_;
  create_ = nullptr;
  DetachViews();
  if (view_) {
    if (viewed_ != nullptr) {
      // The view moved the handle that it shares, in orders of its own: the viewed table no
      // longer stands on what its last FindRec found, whatever row it is on.
      viewed_->found_recno_ = 0;
      std::erase(viewed_->views_, this);
    }
    viewed_ = nullptr;
  } else if (data_ != nullptr) {
    d4close(data_);
  }
  ReleaseHandles();
}

int32_t CodeBaseTB::Close(bool bFree) {
  if (!open_) return kTbFail;
  if (bFree) {
    FreeMem();
    return kTbFail;
  }
  if (view_) {
    FreeMem();
    return kTbOk;
  }
  DetachViews();
  // The engine frees the handle whatever it reports, so it is forgotten in any case.
  const int result = d4close(data_);
  ReleaseHandles();
  return result == 0 ? kTbOk : kTbFail;
}

int32_t CodeBaseTB::Drop() {
  if (data_ == nullptr || view_) return kTbFail;
  DetachViews();
  error4set(code_, 0);
  const int result = d4remove(data_);
  ReleaseHandles();
  return result == 0 ? kTbOk : kTbFail;
}

int32_t CodeBaseTB::RebuildIndex() {
  if (data_ == nullptr) return kTbFail;
  error4set(code_, 0);
  return d4reindex(data_);
}

int32_t CodeBaseTB::ValidateIndex() {
  if (data_ == nullptr) return kTbFail;
  error4set(code_, 0);
  return d4check(data_);
}

int32_t CodeBaseTB::FlushCache(bool /*bIsFullFlush*/) {
  if (data_ == nullptr) return kTbFail;
  return d4flush(data_);
}

}  // namespace merovane
