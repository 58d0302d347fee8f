// QGDataBase: whole catalogues exchanged with DDF files, and using counts reset.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "merovane/connector.h"
#include "merovane/database.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "platform/os/process.h"
#include "platform/os/utf.h"
#include "storage/catalogue/catalogue_layouts.h"
#include "storage/catalogue/codebase_db.h"
#include "storage/catalogue/pending_change.h"
#include "storage/ddf_file/catalogue_copy.h"
#include "storage/ddf_file/ddf_image.h"
#include "storage/ddf_file/fmt.h"
#include "storage/definition/ddf_fmt.h"

namespace merovane {

namespace {

constexpr CatalogueTable kDefinitionTables[] = {CatalogueTable::kYelt,
                                                CatalogueTable::kYeltHeaderDetail,
                                                CatalogueTable::kYeltDdf, CatalogueTable::kYeltKey};

// A name in the export file's folder, unique to this process and call, that ends in the
// export file's own name so that the manager applies the same "ddf" rule to it.
std::string ScratchName(const std::string& target) {
  static std::atomic<uint32_t> serial{0};
  const std::string base(platform::os::BaseNameOf(target));
  const std::string scratch = ".export-" + std::to_string(platform::os::ProcessId()) + "-" +
                              std::to_string(serial.fetch_add(1)) + "-" + base;
  const std::string_view folder = platform::os::DirectoryOf(target);
  return folder.empty() ? scratch : platform::os::JoinPath(folder, scratch);
}

// The manager writes only names ending in "ddf", in any letter case.
bool IsDDFName(const std::u16string& name) {
  if (name.size() < 3) return false;
  const std::u16string_view tail = std::u16string_view(name).substr(name.size() - 3);
  const char16_t expected[] = u"ddf";
  for (size_t i = 0; i < 3; ++i) {
    const char16_t c = tail[i] >= u'A' && tail[i] <= u'Z' ? tail[i] + (u'a' - u'A') : tail[i];
    if (c != expected[i]) return false;
  }
  return true;
}

// Every definition of the catalogue in class-ID order, owned by the caller; false when one of
// them cannot be read whole.
bool ReadAllDefinitions(CodeBaseDB* db, std::vector<std::unique_ptr<DDFFmt>>* out) {
  // What a writer that stopped half-way left is finished or taken away before the walk.
  db->RecoverPendingChanges();
  const char16_t* next = db->GetFirstClassID();
  while (next != nullptr) {
    const std::u16string classId(next);
    // The temporary definition of a restructure under way elsewhere is no class of the
    // catalogue: exported, it would be imported as one that nothing takes away.
    if (!db->IsTemporaryClassID(classId.c_str())) {
      std::unique_ptr<DDFFmt> ddf(db->GetDDFFmt(classId.c_str(), false, false));
      if (!ddf) return false;
      out->push_back(std::move(ddf));
    }
    // From the last class ID read rather than from its row, which another connection may have
    // deleted meanwhile: the walk would end there and leave out every class after it.
    next = db->GetClassIDAfter(classId.c_str());
  }
  return true;
}

// Fills the four definition tables from a definition file. The file is read whole and
// checked first, from a copy in a folder of its own under <engine>/_DDFTEMP; once the tables
// are held, an intent there makes the change one that the next reader of a definition
// finishes, should this stop half-way: nobody loads a definition half replaced.
bool Import(CodeBaseDB* db, const std::u16string& engine, const std::u16string& fileName,
            bool updateOnly) {
  namespace os = platform::os;
  std::vector<std::byte> image;
  if (os::ReadWholeFile(os::NativePath(fileName), &image) != os::kOk) return false;
  // What a creator of an empty file left when it stopped half-way: the load of the copy would
  // make it a whole empty file, and the import would empty the catalogue.
  if (IsCutEmptyDDFImage(image)) return false;
  db->RecoverPendingChanges();
  const std::string root = PendingRoot(engine);
  PendingFolder folder;
  if (PendingFolder::Create(root, &folder) != os::kOk) return false;
  const std::string source = folder.File("source");
  bool committed = false;
  bool copied = folder.WriteOwner({PendingKind::kImport, u"", u""}) == os::kOk &&
                os::ReplaceFile(source, image) == os::kOk;
  if (copied) {
    const FMT loaded(os::Utf8ToUtf16(source).c_str(), updateOnly, nullptr);
    PendingIntent intent;
    intent.update_only = updateOnly;
    copied = loaded.LoadComplete() &&
             CopyToCatalogue(engine.c_str(), loaded.Definitions(), updateOnly,
                             [&] { return committed = folder.WriteIntent(intent) == os::kOk; });
  }
  // A copy that failed once its intent was written is finished by the next reader.
  if (!committed || copied) {
    folder.Remove();
    os::RemoveDirectory(root);  // once nothing is left in it
  }
  return copied;
}

}  // namespace

bool QGDataBase::CopyDDFFile(const std::u16string& fileName, bool updateOnly) {
  CodeBaseDB* db = Catalogue();
  if (!db) return false;
  const std::u16string& engine = connector_->EngineDirectory();
  if (!Import(db, engine, fileName, updateOnly)) return false;

  const std::string master = platform::os::NativePath(engine + u"/master");
  if (platform::os::IsDirectory(master)) {
    db->SetSysDatabase(kRegisterAdd, u"master");
    for (const CatalogueTable table : kDefinitionTables) {
      const std::u16string name = CatalogueTableName(table);
      std::u16string path = engine;
      path.append(u"/master/").append(name).append(u".dbf");
      const std::string file = platform::os::NativePath(path);
      if (platform::os::Exists(file)) {
        db->SetSysClassID(kRegisterAdd, u"master", name.c_str(), name.c_str());
      }
    }
  }
  return true;
}

bool QGDataBase::ImportDDF(const std::u16string& yeltDDFFileName) {
  return CopyDDFFile(yeltDDFFileName, false);
}

bool QGDataBase::UpdateDDFFiles(const std::u16string& yeltDDFFileName) {
  return CopyDDFFile(yeltDDFFileName, true);
}

bool QGDataBase::ExportDDF(const std::u16string& yeltDDFFileName) {
  CodeBaseDB* db = Catalogue();
  if (!db || !IsDDFName(yeltDDFFileName)) return false;
  std::vector<std::unique_ptr<DDFFmt>> all;
  if (!ReadAllDefinitions(db, &all)) return false;
  // A file that would hold other names than the catalogue's is not written.
  for (const auto& ddf : all) {
    if (!ddf->TextsFitCodePage()) return false;
  }

  // The file is made whole beside the target and then put in its place, so that a refused
  // definition or a failed write leaves an existing file as it was.
  const std::string target = platform::os::NativePath(yeltDDFFileName);
  const std::string scratch = ScratchName(target);
  bool written = false;
  {
    const std::u16string scratchName = platform::os::Utf8ToUtf16(scratch);
    FMT manager(nullptr, scratchName.c_str(), false, nullptr);
    written = manager.LoadComplete();
    for (auto& ddf : all) {
      if (!written) break;
      written = manager.Insert_DDFFmt_to_File(ddf.get(), false);
      if (written) static_cast<void>(ddf.release());  // the manager's now
    }
    if (written && !all.empty()) written = manager.ReWriteDDFFile();
  }
  if (written) {
    // The new file has no rights that the one it replaces lacked: a file kept private stays so.
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::file_status existing = fs::status(target, failed);
    if (!failed && fs::exists(existing)) {
      fs::permissions(scratch, fs::perms::all & ~existing.permissions(), fs::perm_options::remove,
                      failed);
      written = !failed;
    }
  }
  if (written) {
    platform::os::KeepOwnerOf(target, scratch);
    written = platform::os::Rename(scratch, target) == platform::os::kOk;
    if (written) {
      const std::string_view folder = platform::os::DirectoryOf(target);
      platform::os::SyncDirectory(folder.empty() ? std::string(".") : std::string(folder));
    }
  }
  if (!written) platform::os::Remove(scratch);
  return written;
}

void QGDataBase::ResetAllDDFUsingCount() {
  if (CodeBaseDB* db = Catalogue()) db->SetUsingCount(nullptr, 0);
}

bool QGDataBase::ResetUsingCount(const std::optional<std::u16string>& classId) {
  CodeBaseDB* db = Catalogue();
  if (!db) return false;
  return db->SetUsingCount(classId ? classId->c_str() : nullptr, 0) == kDbOk;
}

}  // namespace merovane
