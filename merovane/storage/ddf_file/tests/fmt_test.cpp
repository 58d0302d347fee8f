#include "storage/ddf_file/fmt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/bytes.h"
#include "platform/os/child_process.h"
#include "platform/os/faults.h"
#include "platform/os/file.h"
#include "platform/os/process.h"
#include "storage/ddf_file/ddf_image.h"
#include "test_dir.h"

namespace merovane {
namespace {

using Bytes = std::vector<std::byte>;
using platform::os::ByteWriter;

// Items written out by hand.
void Item(ByteWriter* out, uint32_t tag, std::string_view value) {
  out->U32(tag);
  out->U32(static_cast<uint32_t>(value.size()));
  out->Text(value);
}

// The 54-byte stream of a definition with only a class ID, table ID T and version 1.
Bytes SmallStream(std::string_view class_id) {
  ByteWriter out;
  Item(&out, 1, class_id);
  Item(&out, 2, "T");
  out.U32(3);
  out.U32(4);
  out.U32(1);
  Item(&out, 4, "");
  Item(&out, 5, "");
  Item(&out, 6, "");
  return out.Take();
}

void Trailer(ByteWriter* out, uint32_t index_offset) {
  out->U32(index_offset);
  out->Text(std::string(96, ' '));
}

// A DDF file of small definitions, in the order given, with its index.
Bytes SmallFile(std::initializer_list<std::string_view> class_ids) {
  ByteWriter out;
  ByteWriter index;
  for (const std::string_view id : class_ids) {
    index.U32(static_cast<uint32_t>(id.size()));
    index.Text(id);
    index.U32(1);
    index.U32(static_cast<uint32_t>(out.size()));
    const Bytes stream = SmallStream(id);
    out.Bytes(stream.data(), stream.size());
  }
  const auto index_offset = static_cast<uint32_t>(out.size() + 8);
  out.U32(13);
  out.U32(0);
  out.Bytes(index.bytes().data(), index.size());
  Trailer(&out, index_offset);
  return out.Take();
}

Bytes Read(const std::string& path) {
  Bytes bytes;
  EXPECT_EQ(platform::os::ReadWholeFile(path, &bytes), 0) << path;
  return bytes;
}

void Write(const std::string& path, const Bytes& bytes) {
  ASSERT_EQ(platform::os::ReplaceFile(path, bytes), 0);
}

DDFFmt* Small(const char16_t* class_id) {
  auto* ddf = new DDFFmt();
  ddf->SetRecID(class_id);
  ddf->SetTabID(u"T");
  return ddf;
}

std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }

TEST(FMT, AMissingFileIsCreatedEmpty) {
  TestDir dir;
  FMT fmt(Wide(dir / "NEW.DDF").c_str(), false, nullptr);
  EXPECT_TRUE(fmt.LoadComplete());
  EXPECT_EQ(Read(dir / "NEW.DDF"), SmallFile({}));
  EXPECT_EQ(Read(dir / "NEW.DDF").size(), 108u);
}

// A process that creates the missing file, killed before each of its file operations in turn,
// leaves no file or a whole empty one; and a file cut short by a creator that wrote it in place
// (nothing or the first bytes of an empty file) is made whole by the next load.
TEST(FMT, ACreatorKilledHalfWayLeavesAFileTheNextLoadTakes) {
  constexpr int kKilled = 3;
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n));
    TestDir dir;
    const std::string path = dir / "NEW.DDF";
    platform::os::ChildProcess creator = platform::os::ChildProcess::Fork([&] {
      platform::os::faults::RunAtCall(n, [] { platform::os::ExitAtOnce(kKilled); });
      const FMT fmt(Wide(path).c_str(), false, nullptr);
      return fmt.LoadComplete() ? 0 : 1;
    });
    const int code = creator.Wait().code;
    ASSERT_TRUE(code == 0 || code == kKilled) << code;
    Bytes left;
    if (platform::os::ReadWholeFile(path, &left) == platform::os::kOk) {
      EXPECT_EQ(left, SmallFile({}));
    }
    FMT fmt(Wide(path).c_str(), false, nullptr);
    EXPECT_TRUE(fmt.LoadComplete());
    EXPECT_EQ(Read(path), SmallFile({}));
    std::vector<std::string> entries;
    ASSERT_EQ(platform::os::ListDirectory(dir.path(), &entries), 0);
    EXPECT_EQ(entries, std::vector<std::string>{"NEW.DDF"});
    if (HasFailure() || code != kKilled) break;
  }
  const Bytes empty = SmallFile({});
  for (const size_t cut : {size_t{0}, size_t{4}, size_t{8}, size_t{60}, empty.size() - 1}) {
    SCOPED_TRACE(cut);
    TestDir dir;
    const std::string path = dir / "CUT.DDF";
    Write(path, Bytes(empty.begin(), empty.begin() + static_cast<ptrdiff_t>(cut)));
    FMT fmt(Wide(path).c_str(), false, nullptr);
    EXPECT_TRUE(fmt.LoadComplete());
    EXPECT_EQ(Read(path), empty);
    // The file takes an appended definition again.
    const Bytes stream = SmallStream("A");
    EXPECT_TRUE(fmt.WriteOneDDFtoFile(u"A", reinterpret_cast<const uint8_t*>(stream.data()),
                                      static_cast<uint32_t>(stream.size())));
  }
}

TEST(FMT, WithoutEngineDirectoryTheFileIsMadeAnew) {
  TestDir dir;
  Write(dir / "OLD.DDF", SmallFile({"A", "B"}));
  // Each file operation failing in turn: the old file stays whole, or the empty one is there.
  for (uint64_t call = 1;; ++call) {
    platform::os::faults::FailNthCall(call);
    bool made = false;
    {
      FMT fmt(nullptr, Wide(dir / "OLD.DDF").c_str(), false, nullptr);
      EXPECT_EQ(fmt.Search_DDF(u"A"), nullptr);
      made = fmt.LoadComplete();
    }
    const uint64_t calls = platform::os::faults::CallCount();
    platform::os::faults::Disarm();
    if (made) {
      EXPECT_EQ(Read(dir / "OLD.DDF"), SmallFile({})) << call;
      if (call > calls) break;
    } else {
      EXPECT_EQ(Read(dir / "OLD.DDF"), SmallFile({"A", "B"})) << call;
      ASSERT_LT(call, 50u);
    }
    Write(dir / "OLD.DDF", SmallFile({"A", "B"}));
  }
  std::vector<std::string> entries;
  ASSERT_EQ(platform::os::ListDirectory(dir.path(), &entries), 0);
  EXPECT_EQ(entries, std::vector<std::string>{"OLD.DDF"});
}

TEST(FMT, WritesDefinitionsInClassIdOrderWithIndexAndTrailer) {
  TestDir dir;
  const std::string path = dir / "SALES.DDF";
  FMT fmt(Wide(path).c_str(), false, nullptr);
  EXPECT_TRUE(fmt.Insert_DDFFmt_to_File(Small(u"B"), false));
  EXPECT_TRUE(fmt.Insert_DDFFmt_to_File(Small(u"A"), false));
  EXPECT_TRUE(fmt.Insert_DDFFmt_to_File(Small(u"C"), true));
  EXPECT_EQ(Read(path), SmallFile({"A", "B", "C"}));
  EXPECT_EQ(fmt.CalAllDDFStrBufLen(), 3 * 54u + 8);

  // Loading what was written and writing it again elsewhere gives the same file.
  FMT again(Wide(path).c_str(), false, nullptr);
  EXPECT_TRUE(again.LoadComplete());
  ASSERT_NE(again.Search_DDF(u"B"), nullptr);
  EXPECT_EQ(std::u16string(again.Search_DDF(u"B")->GetTabID()), u"T");
  FMT copy(nullptr, Wide(dir / "COPY.ddf").c_str(), false, nullptr);
  for (const char16_t* id : {u"A", u"B", u"C"}) {
    auto* ddf = Small(id);
    ASSERT_TRUE(copy.Insert_DDFFmt_to_File(ddf, true));
  }
  EXPECT_EQ(Read(dir / "COPY.ddf"), Read(path));
}

TEST(FMT, TrimsTheClassIdAndRefusesOneHeldAlready) {
  TestDir dir;
  FMT fmt(Wide(dir / "X.DDF").c_str(), false, nullptr);
  ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(Small(u"X  \t"), true));
  EXPECT_NE(fmt.Search_DDF(u"X"), nullptr);
  EXPECT_EQ(Read(dir / "X.DDF"), SmallFile({"X"}));
  DDFFmt* twin = Small(u"X");
  EXPECT_FALSE(fmt.Insert_DDFFmt_to_File(twin, true));
  delete twin;  // refused: still the caller's
  EXPECT_FALSE(fmt.Insert_DDFFmt_to_File(nullptr, true));
}

TEST(FMT, OnlyDDFNamesAreWrittenInAnyCase) {
  TestDir dir;
  {
    FMT lower(Wide(dir / "low.ddf").c_str(), false, nullptr);
    EXPECT_TRUE(lower.Insert_DDFFmt_to_File(Small(u"A"), true));
    EXPECT_EQ(Read(dir / "low.ddf"), SmallFile({"A"}));
  }
  FMT other(Wide(dir / "data.txt").c_str(), false, nullptr);
  DDFFmt* ddf = Small(u"A");
  EXPECT_FALSE(other.Insert_DDFFmt_to_File(ddf, true));
  EXPECT_EQ(other.Search_DDF(u"A"), nullptr);
  delete ddf;
  EXPECT_FALSE(other.ReWriteDDFFile());
  EXPECT_EQ(Read(dir / "data.txt"), SmallFile({}));
}

TEST(FMT, LoadsTheFirstOfTwinClassIdsAndWritesItOnce) {
  TestDir dir;
  ByteWriter out;
  Bytes first = SmallStream("A");
  out.Bytes(first.data(), first.size());
  Item(&out, 1, "A");
  Item(&out, 2, "SECOND");
  Item(&out, 9, "COL");  // an item of the dropped twin
  out.U32(13);
  out.U32(0);
  Trailer(&out, static_cast<uint32_t>(out.size()));
  Write(dir / "TWIN.DDF", out.Take());

  FMT fmt(Wide(dir / "TWIN.DDF").c_str(), false, nullptr);
  EXPECT_TRUE(fmt.LoadComplete());
  ASSERT_NE(fmt.Search_DDF(u"A"), nullptr);
  EXPECT_EQ(std::u16string(fmt.Search_DDF(u"A")->GetTabID()), u"T");
  EXPECT_EQ(fmt.Search_DDF(u"A")->GetTotalFieldNum(), 0u);
  EXPECT_EQ(fmt.GetCount(), 1u);
  ASSERT_TRUE(fmt.ReWriteDDFFile());
  EXPECT_EQ(Read(dir / "TWIN.DDF"), SmallFile({"A"}));
}

// A definition whose class ID is empty sorts first: it is held and written again, the walk to
// the next class ID starts after it, and the walk back ends on it.
TEST(FMT, AnEmptyClassIdIsHeldAndWrittenAgain) {
  TestDir dir;
  Write(dir / "E.DDF", SmallFile({"", "B"}));
  FMT fmt(Wide(dir / "E.DDF").c_str(), false, nullptr);
  EXPECT_TRUE(fmt.LoadComplete());
  EXPECT_EQ(fmt.GetCount(), 2u);
  EXPECT_NE(fmt.Search_DDF(u""), nullptr);
  uint8_t packet[64];
  ASSERT_NE(fmt.PackNextDDFClsID(u"", true, packet, sizeof packet), 0u);
  EXPECT_EQ(packet[0], 2);  // B
  ASSERT_NE(fmt.PackPrevDDFClsID(u"B", true, packet, sizeof packet), 0u);
  EXPECT_EQ(packet[0], 0);  // the empty class ID
  ASSERT_TRUE(fmt.ReWriteDDFFile());
  EXPECT_EQ(Read(dir / "E.DDF"), SmallFile({"", "B"}));
}

TEST(FMT, AShortOrForeignFileLoadsWhatItHoldsAndSaysSo) {
  TestDir dir;
  const Bytes stream = SmallStream("A");
  Write(dir / "CUT.DDF", stream);
  FMT cut(Wide(dir / "CUT.DDF").c_str(), false, nullptr);
  EXPECT_FALSE(cut.LoadComplete());
  EXPECT_NE(cut.Search_DDF(u"A"), nullptr);

  Write(dir / "JUNK.DDF", Bytes(5, std::byte{0x7F}));
  FMT junk(Wide(dir / "JUNK.DDF").c_str(), false, nullptr);
  EXPECT_FALSE(junk.LoadComplete());
  EXPECT_EQ(junk.GetCount(), 0u);
}

// A file that the load could not read to its end, one damaged part-way or no DDF file at all, is
// not written over: what the manager could not read would be lost with it.
TEST(FMT, AFileNotReadWholeIsNotWrittenOver) {
  TestDir dir;
  ByteWriter damaged;
  const Bytes a = SmallStream("A");
  damaged.Bytes(a.data(), a.size());
  damaged.U32(99);  // a reserved item longer than what follows, which holds B
  damaged.U32(4096);
  const Bytes rest = SmallFile({"B"});
  damaged.Bytes(rest.data(), rest.size());
  const Bytes foreign = {std::byte{'n'}, std::byte{'o'},  std::byte{'t'}, std::byte{'e'},
                         std::byte{'s'}, std::byte{'\n'}, std::byte{'1'}, std::byte{'2'},
                         std::byte{'3'}, std::byte{'\n'}};
  for (const Bytes& content : {damaged.Take(), foreign}) {
    const std::string path = dir / "NOT.DDF";
    Write(path, content);
    FMT fmt(Wide(path).c_str(), false, nullptr);
    EXPECT_FALSE(fmt.LoadComplete());
    std::unique_ptr<DDFFmt> ddf(Small(u"X"));
    if (fmt.Insert_DDFFmt_to_File(ddf.get(), true)) {
      ADD_FAILURE() << "written over";
      static_cast<void>(ddf.release());  // the manager's
    }
    EXPECT_FALSE(fmt.ReWriteDDFFile());
    EXPECT_EQ(Read(path), content);
  }
}

// Two managers of one file, both loaded before either writes: the second's write would put back
// the file without the first one's change, so it is refused and the change stays; loaded again,
// it writes. A manager's own append in place, which its tree does not hold, stays as well.
TEST(FMT, AWriteKeepsWhatAnotherWriterChangedSinceTheLoad) {
  TestDir dir;
  const std::string path = dir / "TWO.DDF";
  Write(path, SmallFile({"A"}));
  FMT first(Wide(path).c_str(), false, nullptr);
  FMT second(Wide(path).c_str(), false, nullptr);
  ASSERT_TRUE(first.Insert_DDFFmt_to_File(Small(u"B"), true));
  ASSERT_TRUE(first.Insert_DDFFmt_to_File(Small(u"C"), true));
  std::unique_ptr<DDFFmt> d(Small(u"D"));
  if (second.Insert_DDFFmt_to_File(d.get(), true)) {
    ADD_FAILURE() << "written over";
    static_cast<void>(d.release());  // the manager's
  }
  EXPECT_EQ(second.Search_DDF(u"D"), nullptr);
  EXPECT_FALSE(second.DeleteDDFFmt_File(u"A", false, true, true));
  EXPECT_NE(second.Search_DDF(u"A"), nullptr);
  EXPECT_EQ(Read(path), SmallFile({"A", "B", "C"}));

  FMT again(Wide(path).c_str(), false, nullptr);
  ASSERT_TRUE(again.Insert_DDFFmt_to_File(Small(u"D"), true));
  EXPECT_EQ(Read(path), SmallFile({"A", "B", "C", "D"}));
  const Bytes stream = SmallStream("E");
  ASSERT_TRUE(again.WriteOneDDFtoFile(u"E", reinterpret_cast<const uint8_t*>(stream.data()),
                                      static_cast<uint32_t>(stream.size())));
  const Bytes appended = Read(path);
  EXPECT_FALSE(again.ReWriteDDFFile());
  EXPECT_EQ(Read(path), appended);
}

TEST(FMT, AReadOnlyFileLoads) {
  TestDir dir;
  Write(dir / "RO.DDF", SmallFile({"A"}));
  std::filesystem::permissions(dir / "RO.DDF", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
  FMT fmt(Wide(dir / "RO.DDF").c_str(), false, nullptr);
  EXPECT_TRUE(fmt.LoadComplete());
  EXPECT_NE(fmt.Search_DDF(u"A"), nullptr);
}

TEST(FMT, AFailedRewriteReportsFalseAndKeepsTheOldFile) {
  TestDir dir;
  const std::string path = dir / "KEEP.DDF";
  Write(path, SmallFile({"A"}));
  FMT fmt(Wide(path).c_str(), false, nullptr);
  // Each file operation of the rewrite fails in turn: the file is either the old one and the
  // definition refused, or (once the rename happened) the new one and the insert done.
  for (uint64_t call = 1;; ++call) {
    DDFFmt* ddf = Small(u"B");
    platform::os::faults::FailNthCall(call);
    const bool written = fmt.Insert_DDFFmt_to_File(ddf, true);
    const uint64_t calls = platform::os::faults::CallCount();
    platform::os::faults::Disarm();
    if (written) {
      EXPECT_EQ(Read(path), SmallFile({"A", "B"})) << call;
      if (call > calls) break;
      ASSERT_TRUE(fmt.DeleteDDFFmt_File(u"B", false, true, true));
      continue;
    }
    EXPECT_EQ(Read(path), SmallFile({"A"})) << call;
    EXPECT_EQ(fmt.Search_DDF(u"B"), nullptr) << call;
    delete ddf;
    ASSERT_LT(call, 50u);
  }
  std::vector<std::string> entries;
  ASSERT_EQ(platform::os::ListDirectory(dir.path(), &entries), 0);
  EXPECT_EQ(entries, std::vector<std::string>{"KEEP.DDF"});
}

// A file its owner keeps private stays so whichever write replaces it, even when a writer
// stopped half-way left the temporary file behind with wider rights.
TEST(FMT, AWriteGivesTheFileNoRightsItLacked) {
  namespace fs = std::filesystem;
  TestDir dir;
  const std::string path = dir / "OWN.DDF";
  Write(path, SmallFile({}));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  Write(dir / "OWN_TmpYLQP.tmp", Bytes(3, std::byte{1}));
  fs::permissions(dir / "OWN_TmpYLQP.tmp", fs::perms::all);
  FMT fmt(Wide(path).c_str(), false, nullptr);
  ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(Small(u"A"), true));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  const Bytes stream = SmallStream("B");
  ASSERT_TRUE(fmt.WriteOneDDFtoFile(u"B", reinterpret_cast<const uint8_t*>(stream.data()),
                                    static_cast<uint32_t>(stream.size())));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A file that an administrator rewrites stays its owner's.
TEST(FMT, AWriteKeepsTheOwner) {
  TestDir dir;
  const std::string path = dir / "OWN.DDF";
  Write(path, SmallFile({}));
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_EQ(chown(path.c_str(), 4321, 4322), 0);
  FMT fmt(Wide(path).c_str(), false, nullptr);
  ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(Small(u"A"), true));
  struct stat status = {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 4322u);
}

// A link put at the temporary name while a write goes on is not written through: the file it
// names stays as it was.
TEST(FMT, AWriteWritesThroughNoLink) {
  TestDir dir;
  const std::string path = dir / "OWN.DDF";
  Write(path, SmallFile({}));
  const std::string victim = dir / "victim";
  const Bytes kept(5, std::byte{7});
  Write(victim, kept);
  const std::string temporary = dir / "OWN_TmpYLQP.tmp";
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    FMT fmt(Wide(path).c_str(), false, nullptr);
    platform::os::faults::RunAtCall(n, [&] { symlink(victim.c_str(), temporary.c_str()); });
    const std::string digits = std::to_string(n);
    const std::u16string id = u"B" + std::u16string(digits.begin(), digits.end());
    DDFFmt* ddf = Small(id.c_str());
    if (!fmt.Insert_DDFFmt_to_File(ddf, true)) delete ddf;  // refused: still ours
    const uint64_t calls = platform::os::faults::CallCount();
    platform::os::faults::Disarm();
    EXPECT_EQ(Read(victim), kept);
    std::filesystem::remove(temporary);
    if (HasFailure() || calls < n) break;
  }
}

// Writers of one definition file at once, each with managers of their own, share its one
// temporary name: each writes it in turn, so a reader only ever finds one writer's file whole.
TEST(FMT, WritersOfOneFileAtOnceEachReplaceItWhole) {
  TestDir dir;
  const std::string path = dir / "SHARED.DDF";
  constexpr int kWriters = 4;
  std::vector<Bytes> contents;
  contents.reserve(kWriters);
  for (int w = 0; w < kWriters; ++w)
    contents.emplace_back(static_cast<size_t>(20000 * (w + 1)),
                          std::byte{static_cast<uint8_t>('a' + w)});
  ASSERT_TRUE(ReplaceDDFFile(path, contents[0]));
  std::atomic<int> failures{0}, torn{0}, running{kWriters};
  std::vector<std::thread> writers;
  writers.reserve(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int round = 0; round < 40; ++round)
        if (!ReplaceDDFFile(path, contents[w])) ++failures;
      --running;
    });
  }
  while (running > 0) {
    Bytes content;
    if (platform::os::ReadWholeFile(path, &content) != platform::os::kOk ||
        std::find(contents.begin(), contents.end(), content) == contents.end())
      ++torn;
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_NE(std::find(contents.begin(), contents.end(), Read(path)), contents.end());
}

TEST(FMT, AWideFileNameIsUsedAsGiven) {
  TestDir dir;
  const std::u16string name = Wide(dir.path()) + u"/\u5e33\u672c.DDF";
  {
    FMT fmt(name.c_str(), false, nullptr);
    ASSERT_TRUE(fmt.Insert_DDFFmt_to_File(Small(u"A"), true));
  }
  EXPECT_EQ(Read(dir / "\xe5\xb8\xb3\xe6\x9c\xac.DDF"), SmallFile({"A"}));
}

}  // namespace
}  // namespace merovane
