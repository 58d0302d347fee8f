#include "storage/ddf_file/fmt.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "foundation/text/fstr.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "storage/ddf_file/catalogue_copy.h"
#include "storage/ddf_file/ddf_image.h"
#include "storage/definition/ddf_stream.h"

namespace merovane {
namespace {

// A digest of a file's content, to tell whether it changed.
size_t Digest(std::span<const std::byte> image) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

std::u16string WideName(const char* pFileName) {
  if (pFileName == nullptr) return {};
  return platform::os::cp950::ToWide(std::string_view(pFileName));
}

// Enters each definition a load reads into the manager; a class ID held already is read into
// a definition that is dropped with its items once the read ends.
class TreeSink : public DDFStreamSink {
 public:
  explicit TreeSink(std::function<bool(DDFFmt*)> enter) : enter_(std::move(enter)) {}
  bool OnDefinition(DDFFmt* ddf) override {
    const bool entered = enter_(ddf);
    if (!entered) dropped_.emplace_back(ddf);
    reading_ = entered ? ddf : nullptr;
    return true;
  }
  void OnFinished(DDFFmt* ddf) override {
    if (ddf == reading_) reading_ = nullptr;
  }
  // The entered definition whose stream the read began and did not finish, or null.
  const DDFFmt* Unfinished() const { return reading_; }

 private:
  std::function<bool(DDFFmt*)> enter_;
  std::vector<std::unique_ptr<DDFFmt>> dropped_;
  const DDFFmt* reading_ = nullptr;
};

}  // namespace

FMT::FMT(const char16_t* pEngineDir, const char* pFileName, bool bUpdateOnly, QzMem* pShrMem)
    : FMT(pEngineDir, WideName(pFileName).c_str(), bUpdateOnly, pShrMem) {}

FMT::FMT(const char* pFileName, bool bUpdateOnly, QzMem* pShrMem)
    : FMT(WideName(pFileName).c_str(), bUpdateOnly, pShrMem) {}

FMT::FMT(const char16_t* pEngineDir, const char16_t* pFileName, bool bUpdateOnly, QzMem* pShrMem) {
  Init(pFileName, bUpdateOnly, pShrMem);
  GetAllDDF_FromFile(pEngineDir, pEngineDir == nullptr);
}

FMT::FMT(const char16_t* pFileName, bool bUpdateOnly, QzMem* pShrMem) {
  Init(pFileName, bUpdateOnly, pShrMem);
  GetAllDDF_FromFile(nullptr, false);
}

void FMT::Init(const char16_t* pFileName, bool bUpdateOnly, QzMem* pShrMem) {
  update_only_ = bUpdateOnly;
  if (pShrMem != nullptr) {
    pool_ = pShrMem;
    shared_pool_ = true;
  } else {
    pool_ = new QzMem(4096, u"FMT");
  }
  if (pFileName != nullptr) file_name_ = pFileName;
  native_name_ = file_name_.empty() ? std::string() : platform::os::NativePath(file_name_);
  tree_ = CreateTree(pool_->Pool(), 4096, sizeof(void*), 0);  // one DDFFmt pointer
}

FMT::~FMT() {
  DestroyAllDDFFmt();
  DestroyTree(tree_);
  if (!shared_pool_) delete pool_;
}

void FMT::GetAllDDF_FromFile(const char16_t* pEngineDir, bool bCreateNew) {
  if (native_name_.empty()) return;
  if (bCreateNew) {
    // Made anew: an empty DDF file replaces the old file in one step, so that a failed write
    // leaves it as it was.
    const std::vector<std::byte> empty = BuildDDFImage({});
    load_complete_ = native_name_.size() >= 4
                         ? ReplaceDDFFile(native_name_, empty)
                         : platform::os::ReplaceFile(native_name_, empty) == platform::os::kOk;
    read_whole_ = load_complete_;
    if (load_complete_) known_ = Digest(empty);
    return;
  }
  // Read only: a file that may not be written can still be loaded.
  std::vector<std::byte> image;
  const platform::os::Error error = platform::os::ReadWholeFile(native_name_, &image);
  // A plain load makes a missing file, or one that a creator stopped half-way left, a whole
  // empty one: such a file holds no definition, and readers, appends and imports would refuse
  // it from then on. An import loads only what the file holds.
  const bool make_empty =
      pEngineDir == nullptr &&
      (error == platform::os::kOk ? IsCutEmptyDDFImage(image) : error == ENOENT);
  if (make_empty) {
    // Another writer may have made the file meanwhile: what is there is loaded.
    if (!MakeEmptyDDFFile(native_name_) ||
        platform::os::ReadWholeFile(native_name_, &image) != platform::os::kOk)
      return;
  } else if (error != platform::os::kOk) {
    read_whole_ = error == ENOENT;  // no file, so nothing unread
    return;                         // an import of a missing file fails
  }
  known_ = Digest(image);
  load_complete_ = MakeDDFNode(image, pEngineDir);
}

bool FMT::MakeDDFNode(std::span<const std::byte> image, const char16_t* pEngineDir) {
  TreeSink sink([this](DDFFmt* ddf) {
    if (!Enter(ddf)) return false;
    ++count_;
    return true;
  });
  const DDFStreamResult read = ReadDDFStream(image, pool_, &sink);
  if (const DDFFmt* cut = sink.Unfinished()) cut_class_id_ = cut->GetRecID();
  // An item that could not be read leaves the rest of the file unread.
  read_whole_ = read != DDFStreamResult::kDamaged;
  if (read != DDFStreamResult::kEndSign) return false;
  if (pEngineDir == nullptr) return true;
  // Only a file read whole reaches the catalogue.
  return CopyToCatalogue(pEngineDir, Definitions(), update_only_);
}

std::vector<const DDFFmt*> FMT::Definitions() const {
  const std::vector<DDFFmt*> held = Walk();
  return std::vector<const DDFFmt*>(held.begin(), held.end());
}

void FMT::DestroyAllDDFFmt() {
  for (DDFFmt* ddf : Walk()) {
    Leave(ddf->GetRecID());
    delete ddf;
  }
}

bool FMT::Enter(DDFFmt* ddf) {
  const char16_t* key = ddf->GetRecID();
  if (tree_ == nullptr || key == nullptr) return false;
  if (!InsertTree(tree_, key, &ddf)) return false;
  const size_t length = std::u16string_view(key).size();
  if (length > longest_key_) longest_key_ = length;
  return true;
}

void FMT::Leave(const char16_t* pClsID) {
  if (tree_ != nullptr && pClsID != nullptr) DeleteTree(tree_, pClsID);
}

std::vector<DDFFmt*> FMT::Walk() const {
  std::vector<DDFFmt*> all;
  if (tree_ == nullptr) return all;
  std::u16string key(longest_key_ + 1, u'\0');
  DDFFmt* ddf = nullptr;
  if (!SearchTreeFirst(tree_, key.data(), &ddf)) return all;
  all.push_back(ddf);
  for (;;) {
    // The next key is searched from a copy: the walk writes the key it finds over its buffer.
    const std::u16string from(ddf->GetRecID());
    if (!SearchTreeNext(tree_, from.c_str(), key.data(), &ddf)) break;
    all.push_back(ddf);
  }
  return all;
}

DDFFmt* FMT::Search_DDF(const char16_t* pClsID) const {
  DDFFmt* ddf = nullptr;
  if (tree_ == nullptr || pClsID == nullptr || !SearchTree(tree_, pClsID, &ddf)) return nullptr;
  return ddf;
}

bool FMT::PacksWhole(const DDFFmt* ddf) {
  const uint32_t length = ddf->CalculateDDFStrBufLen(false);
  std::vector<uint8_t> buffer(length + 1);
  return ddf->PackDDFFileFormat(buffer.data()) == length;
}

bool FMT::Insert_DDFFmt_to_File(DDFFmt* pDDF, bool bFlush) {
  if (pDDF == nullptr || pDDF->GetRecID() == nullptr) return false;
  // The class ID is trimmed of trailing blanks and tabs, and an all-blank one is empty.
  std::u16string trimmed(pDDF->GetRecID());
  while (!trimmed.empty() && (trimmed.back() == u' ' || trimmed.back() == u'\t')) {
    trimmed.pop_back();
  }
  if (trimmed != pDDF->GetRecID()) pDDF->SetRecID(trimmed.c_str());
  return InsertBuilt(pDDF, bFlush);
}

bool FMT::InsertBuilt(DDFFmt* ddf, bool bFlush) {
  if (!Enter(ddf)) return false;
  ++count_;
  if (!bFlush) return true;
  if (PacksWhole(ddf) && ReWriteDDFFile()) return true;
  Leave(ddf->GetRecID());
  --count_;
  return false;
}

bool FMT::IsDDFName() const {
  if (file_name_.size() < 4) return false;  // the temporary name replaces four characters
  const std::u16string_view tail = std::u16string_view(file_name_).substr(file_name_.size() - 3);
  for (size_t i = 0; i < 3; ++i) {
    const char16_t upper = tail[i] >= u'a' && tail[i] <= u'z' ? tail[i] - 32 : tail[i];
    if (upper != u"DDF"[i]) return false;
  }
  return true;
}

bool FMT::ReWriteDDFFile() {
  if (!IsDDFName() || !read_whole_) return false;
  std::lock_guard<std::mutex> guard(write_lock_);
  std::vector<const DDFFmt*> all;
  for (DDFFmt* ddf : Walk()) all.push_back(ddf);
  const std::vector<std::byte> image = BuildDDFImage(all);
  // Replaced only while it holds what this manager knows of it, checked under the writers'
  // lock: the tree holds neither another writer's change nor an append in place.
  const bool written = ChangeDDFFile(native_name_, [&](const std::vector<std::byte>* file) {
    const bool known = file == nullptr ? !known_.has_value() : known_ == Digest(*file);
    return known ? std::optional<std::vector<std::byte>>(image) : std::nullopt;
  });
  if (written) known_ = Digest(image);
  return written;
}

uint32_t FMT::CalAllDDFStrBufLen() const {
  uint32_t length = 8;
  for (const DDFFmt* ddf : Walk()) length += ddf->CalculateDDFStrBufLen(false);
  return length;
}

}  // namespace merovane
