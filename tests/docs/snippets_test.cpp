// Every C or C++ block of README.md and docs/*.md appears, line for line, in a source file
// under examples/, which the build compiles. A block indented under a list item is compared
// without the indentation of its opening fence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = KESTRION_SOURCE_DIR;

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Block {
  std::string where;  // file:line of the opening fence
  std::string code;
};

// The blocks fenced by ```c or ```cpp.
std::vector<Block> CodeBlocks(const fs::path& doc) {
  std::vector<Block> blocks;
  std::istringstream text(Read(doc));
  std::string line;
  int number = 0;
  bool inside = false;  // within a fenced block of any language
  bool code = false;    // and it is one of ours
  size_t indent = 0;
  while (std::getline(text, line)) {
    ++number;
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, 3, "```") == 0) {
      inside = !inside;
      if (!inside) continue;
      const std::string language = line.substr(start + 3);
      code = language == "c" || language == "cpp";
      if (code) {
        blocks.push_back({fs::relative(doc, kRoot).string() + ":" + std::to_string(number), ""});
      }
      indent = start;
      continue;
    }
    if (inside && code) {
      blocks.back().code += (line.size() > indent ? line.substr(indent) : "") + "\n";
    }
  }
  return blocks;
}

std::string ExampleSources() {
  std::string all;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "examples")) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() &&
        (extension == ".c" || extension == ".cpp" || extension == ".h")) {
      all += Read(entry.path()) + "\n";
    }
  }
  return all;
}

TEST(Docs, CodeIsTakenFromTheExamples) {
  std::vector<fs::path> docs = {kRoot / "README.md"};
  for (const auto& entry : fs::directory_iterator(kRoot / "docs")) {
    if (entry.path().extension() == ".md") docs.push_back(entry.path());
  }
  const std::string examples = ExampleSources();
  ASSERT_FALSE(examples.empty());
  size_t checked = 0;
  for (const fs::path& doc : docs) {
    for (const Block& block : CodeBlocks(doc)) {
      ++checked;
      EXPECT_NE(examples.find(block.code), std::string::npos)
          << block.where << ": this block is not in any file under examples/:\n"
          << block.code;
    }
  }
  EXPECT_GT(checked, 0u) << "no code blocks found in README.md or docs/";
}

}  // namespace
