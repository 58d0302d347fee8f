// Readers that we did not write read our rows, and our tags in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/os/child_process.h"

namespace platform::xbase {
namespace {

// What the program writes to its output and error, and how it ended unless it succeeded.
std::string OutputOf(const std::string& program, const std::vector<std::string>& arguments) {
  os::ChildProcess child =
      os::ChildProcess::Start(program, arguments, {.pipe_output = true, .error_to_output = true});
  // Reads before waiting: a child that filled the pipe would block on its output while the parent
  // waited for it to end.
  std::string output = child.ReadToEnd();
  const os::ExitStatus status = child.Wait();
  // Makes the output of a failed program differ from the expected text and shows the reason in the
  // report.
  if (!status.Succeeded()) output += "\n" + status.Describe();
  return output;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, because \x87 as a signed char would be negative and index outside digits; here it
  // gives 8, then 7.
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A table with a binary field of UTF-16 text, a 400-byte text field and signed numbers; row 2
// deleted. The tag is ACCT+STRZERO(N,9,2).
void MakeTable(const std::string& path, bool large) {
  Context code(large);
  const FIELD4INFO fields[] = {{"ACCT", 'C', 6, 0, 0},
                               {"WIDE", 'Z', 8, 0, 0},
                               {"LONG", 'C', 400, 0, 0},
                               {"N", 'N', 9, 2, 0},
                               {nullptr, 0, 0, 0, 0}};
  // Rows 2 and 4 share the ACCT alpha, but N makes their keys differ, so they do not clash in the
  // unique tag.
  const TAG4INFO tags[] = {{"TAG      1", "ACCT+STRZERO(N,9,2)", ".NOT. DELETED()", e4unique, 0},
                           {"DEL4REUSE", nullptr, nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
  DATA4* data = d4create(code.get(), path.c_str(), fields, tags);
  ASSERT_NE(data, nullptr) << code->errorCode;
  const struct {
    const char* acct;
    // Built with an explicit length of 8 because the text holds zero bytes; from the literal alone
    // the first one would stop after h.
    std::string wide;
    const char* n;
  } rows[] = {{"zeta", std::string("h\0i\0 \0 \0", 8), "+00123.45"},
              {"alpha", std::string("x\0\0\0 \0 \0", 8), "-00000.07"},
              {"beta", std::string("\x2d\x4e\x87\x65 \0 \0", 8), "+00012.50"},
              {"alpha", std::string(" \0 \0 \0 \0", 8), "-00000.50"}};
  for (const auto& row : rows) {
    d4appendStart(data, 0);
    // Comes before the assignments, which it would otherwise wipe out.
    d4blank(data);
    Assign(data, "ACCT", row.acct);
    Assign(data, "WIDE", row.wide);
    // Fills all 400 bytes. The width does not fit in one byte: a reader that kept its low byte
    // alone would see 400 - 256 = 144.
    Assign(data, "LONG", std::string(399, 'L') + "!");
    Assign(data, "N", row.n);
    ASSERT_EQ(d4append(data), 0);
  }
  // Deletes once all rows are in: with DEL4REUSE among the tags, a later append could take the
  // freed slot.
  ASSERT_EQ(d4go(data, 2), 0);
  d4delete(data);
  ASSERT_EQ(d4close(data), 0);
}

TEST(Readers, DbfreadReadsOurRows) {
  TestDir dir;
  MakeTable(dir / "t.dbf", true);
  // raw=True hands over the field bytes undecoded, so N keeps its sign and zeros. The iteration
  // leaves out deleted rows and goes in record order: zeta, beta, alpha.
  const std::string output =
      OutputOf("/usr/bin/python3", {"-c",
                                    "import sys, dbfread; t = dbfread.DBF(sys.argv[1], raw=True)\n"
                                    "for r in t: print(r[\"ACCT\"].hex(), r[\"WIDE\"].hex(), "
                                    "len(r[\"LONG\"]), r[\"N\"].decode())\n"
                                    "print(\"deleted\", len(list(t.deleted)))",
                                    dir / "t.dbf"});
  const std::string expected =
      Hex("zeta  ") + " " + Hex(std::string("h\0i\0 \0 \0", 8)) + " 400 +00123.45\n" +
      Hex("beta  ") + " " + Hex(std::string("\x2d\x4e\x87\x65 \0 \0", 8)) + " 400 +00012.50\n" +
      Hex("alpha ") + " " + Hex(std::string(" \0 \0 \0 \0", 8)) + " 400 -00000.50\ndeleted 1\n";
  EXPECT_EQ(output, expected);
}

TEST(Readers, XBaseReadsOurRows) {
  TestDir dir;
  MakeTable(dir / "t.dbf", false);
  const std::string output = OutputOf(
      "perl", {"-MXBase", "-e",
               "$t = XBase->new($ARGV[0]) or die XBase->errstr; $t->{ChopBlanks} = 0;"
               " for (0 .. $t->last_record) { ($del, $a, $w, $l, $n) = $t->get_record($_);"
               " print join(\" \", $del, $a, unpack(\"H*\", $w), length($l), $n), \"\\n\" }",
               dir / "t.dbf"});
  // XBase turns N into a number, so -00000.07 comes out as -0.07. It returns row 2 as well, with 1
  // as the deletion mark.
  const std::string expected = "0 zeta   " + Hex(std::string("h\0i\0 \0 \0", 8)) + " 400 123.45\n" +
                               "1 alpha  " + Hex(std::string("x\0\0\0 \0 \0", 8)) + " 400 -0.07\n" +
                               "0 beta   " + Hex(std::string("\x2d\x4e\x87\x65 \0 \0", 8)) +
                               " 400 12.5\n" + "0 alpha  " + Hex(std::string(" \0 \0 \0 \0", 8)) +
                               " 400 -0.5\n";
  EXPECT_EQ(output, expected);
}

// XBase::Index gives keys without their trail and reads 512-byte blocks; for 4096-byte blocks
// and masks of more than 8 bits it is patched as the format page describes.
std::string IndexDump(const std::string& cdx, bool large) {
  // The replacement must hit exactly two places, or the script dies rather than run half patched.
  // A count of 9 bits gives the mask 2**9 - 1 = 511. Block numbers still count units of 512 bytes,
  // while each read takes 4096.
  const std::string patch =
      large ? "open F, \"/usr/share/perl5/XBase/Index.pm\" or die; $_ = join \"\", <F>;"
              " s/& \\$(duplicate|trailing)_count_mask/& (2**\\$$1_count - 1)/g == 2 or die; eval; "
              "die $@ if $@;"
              " *XBase::cdx::read_record = sub { $_[0]->read_from($_[1] * 512, 4096) };"
            : "use XBase::Index;";
  return OutputOf(
      "perl", {"-e",
               patch + " $i = XBase::Index->new($ARGV[0], tag => \"TAG      1\", type => \"C\")"
                       " or die XBase::Index->errstr;"
                       " $i->prepare_select; while (($k, $r) = $i->fetch) { print \"$k $r\\n\" }",
               cdx});
}

TEST(Readers, XBaseIndexReadsOurTagInOrder) {
  for (const bool large : {false, true}) {
    TestDir dir;
    Context code(large);
    const FIELD4INFO fields[] = {
        {"ACCT", 'C', 20, 0, 0}, {"SEQ", 'N', 9, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {
        {"TAG      1", "ACCT+STRZERO(SEQ,9,0)", ".NOT. DELETED()", e4unique, 0},
        {"DEL4REUSE", nullptr, nullptr, 0, 0},
        {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(code.get(), (dir / "t.dbf").c_str(), fields, tags);
    ASSERT_NE(data, nullptr);
    // Enough rows for several levels, appended out of order.
    std::string expected;
    std::vector<std::pair<std::string, int>> keys;
    for (int i = 0; i < 3000; ++i) {
      // 7919 and 3000 have no common factor, so each SEQ from 0 to 2999 comes up once: i = 1 gives
      // 1919, i = 2 gives 838.
      const int seq = (i * 7919) % 3000;
      const std::string acct = "ACCOUNT" + std::to_string(seq % 37);
      ASSERT_EQ(AppendRow(data, acct, seq, ""), 0);
      const std::string digits = std::to_string(seq);
      std::string key = acct;
      // Builds the key as the tag expression does: SEQ 1919 gives ACCOUNT32, 11 blanks and
      // 000001919. It ends in a digit, so the dump has no trailing blanks to lose.
      key.resize(20, ' ');
      key.append(9 - digits.size(), '0');
      key += digits;
      // Record numbers start at 1 and nothing is deleted, so the row of step i has the number i +
      // 1.
      keys.emplace_back(key, i + 1);
    }
    // Compares byte by byte, so ACCOUNT1 with its blanks comes before ACCOUNT10; the tag has to
    // give the same order.
    std::sort(keys.begin(), keys.end());
    for (const auto& [key, recno] : keys) expected += key + " " + std::to_string(recno) + "\n";
    // Closed before the Perl program opens the index, so that it reads a finished file.
    ASSERT_EQ(d4close(data), 0);
    EXPECT_EQ(IndexDump(dir / "t.cdx", large), expected) << (large ? "4096" : "512");
  }
}

}  // namespace
}  // namespace platform::xbase
