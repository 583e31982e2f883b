// The layering check: every `#include "folder/..."` under src/ must name the file's own folder
// or one the table in docs/architecture.md allows for it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Allowed = std::map<std::string, std::set<std::string>>;

// Binary mode keeps any "\r" before each newline, which ReadAllowed strips. An empty or unopenable
// file gives an empty string, which then reads as "no ```layers table found".
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The "```layers" block: one line per folder, "folder: allowed allowed ...".
Allowed ReadAllowed(const std::string& doc, std::vector<std::string>& problems) {
  // Maps each folder to the folders it may include, besides its own.
  Allowed allowed;
  std::istringstream in(doc);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // Strips a CRLF line's "\r" so the fence and names compare the same as in LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inside) {
      // Only the exact line "```layers" opens the table; every line before it is skipped.
      inside = line == "```layers";
      continue;
    }
    // Any fence line closes the table. Reaching the end of the text without one, whether or not
    // the table was opened, falls through to the "no table" problem below.
    if (line.starts_with("```")) return allowed;
    auto colon = line.find(':');
    if (colon == std::string::npos) {
      problems.push_back("unreadable line in the layers table: " + line);
      continue;
    }
    // The key is everything before the first colon, kept as written. operator[] makes "low:"
    // register low with an empty set, and a repeated folder line adds to the same set.
    std::set<std::string>& below = allowed[line.substr(0, colon)];
    std::istringstream names(line.substr(colon + 1));
    // Splits on whitespace, so "high: low" gives high the set {low}.
    for (std::string name; names >> name;) below.insert(name);
  }
  problems.push_back("no ```layers table found");
  return allowed;
}

// A direction that loops back (a may include b, b may include a, directly or not) is no layering.
void CheckAcyclic(const Allowed& allowed, std::vector<std::string>& problems) {
  for (const auto& [start, unused] : allowed) {
    std::set<std::string> seen;
    // Seeded with the start's direct names, so "a: a" is caught on the first pop.
    std::vector<std::string> todo(allowed.at(start).begin(), allowed.at(start).end());
    while (!todo.empty()) {
      std::string next = todo.back();
      todo.pop_back();
      if (next == start) {
        problems.push_back("the layers table loops back to " + start);
        // One report per folder on a loop; the walk for that folder stops there.
        break;
      }
      // Loops that don't pass through the start still end, because a seen name is not expanded
      // again.
      if (!seen.insert(next).second) continue;
      // A name with no line of its own has no outgoing edges.
      if (auto it = allowed.find(next); it != allowed.end())
        todo.insert(todo.end(), it->second.begin(), it->second.end());
    }
  }
}

// The folder of a line `#include "folder/..."` (blanks allowed around "#"), else nullopt.
// Parsed by hand: std::regex trips GCC's maybe-uninitialized warning under the sanitizers.
std::optional<std::string> IncludedFolder(std::string_view line) {
  auto skipBlanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (line.empty() || line.front() != '#') return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  // substr clamps its count, so a view shorter than seven characters simply fails the comparison.
  if (line.substr(0, 7) != "include") return std::nullopt;
  line.remove_prefix(7);
  skipBlanks();
  // Only quoted includes count; "#include <vector>" returns nullopt.
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);
  const std::size_t slash = line.find('/');
  const std::size_t quote = line.find('"');
  // The slash must lie inside the quotes and not first. For "low/a.h", slash 3 < quote 7 gives
  // "low". "c.h" has no slash, and "/x.h" starts with one; both give nullopt.
  if (slash == std::string_view::npos || quote == std::string_view::npos || slash == 0 || slash > quote)
    return std::nullopt;
  return std::string(line.substr(0, slash));
}

// Every problem found, each naming the file and line; empty when the sources keep the layering.
std::vector<std::string> CheckLayering(const fs::path& root) {
  std::vector<std::string> problems;
  // Table problems come first in the list, ahead of any file problem.
  Allowed allowed = ReadAllowed(ReadText(root / "docs" / "architecture.md"), problems);
  CheckAcyclic(allowed, problems);
  std::vector<fs::path> folders;
  // Only direct subfolders of src are layers, and files lying directly in src are not scanned.
  for (const auto& entry : fs::directory_iterator(root / "src"))
    if (entry.is_directory()) folders.push_back(entry.path());
  // Sorted because directory iteration order is unspecified, and the report should read the same
  // on every run.
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    const std::string name = folder.filename().string();
    auto rule = allowed.find(name);
    // A folder with no table line is reported once, and its files are not scanned.
    if (rule == allowed.end()) {
      problems.push_back("src/" + name + " has no line in the layers table of docs/architecture.md");
      continue;
    }
    std::vector<fs::path> files;
    // Recursive, so files in nested folders answer to the top folder's rule.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::istringstream lines(ReadText(file));
      std::string line;
      for (int number = 1; std::getline(lines, line); ++number) {
        const std::optional<std::string> included = IncludedFolder(line);
        if (!included) continue;
        const std::string& target = *included;
        // A folder may always include itself. Only its direct names are allowed; "high: low" with
        // "low: x" still does not let high include x.
        if (target == name || rule->second.contains(target)) continue;
        // generic_string gives forward slashes, so the message reads the same on every platform,
        // e.g. "src/low/up.cpp:2 includes high/: low may not include high".
        problems.push_back(fs::relative(file, root).generic_string() + ":" + std::to_string(number) +
                           " includes " + target + "/: " + name + " may not include " + target);
      }
    }
  }
  return problems;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  // Each problem ends with a newline; no problems give "", which the planted-tree test compares
  // against.
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST(Layering, TheSourcesKeepTheLayersTheDocumentAllows) {
  std::vector<std::string> problems = CheckLayering(RW_SOURCE_DIR);
  EXPECT_TRUE(problems.empty()) << Join(problems);
}

// A planted tree, so the check is seen to fail on what it must catch.
class PlantedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name keeps each test's tree in its own directory.
    root = fs::temp_directory_path() /
           ("rw_layering_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears any tree left behind by an earlier run.
    fs::remove_all(root);
    Write("docs/architecture.md", "# Layers\n\n```layers\nlow:\nhigh: low\n```\n");
    // Includes of missing files such as low/b.h are not flagged; only their folder is checked.
    Write("src/low/a.h", "#pragma once\n#include <vector>\n#include \"low/b.h\"\n");
    Write("src/high/c.cpp", "#include \"high/c.h\"\n#include \"low/a.h\"\n");
  }
  void TearDown() override { fs::remove_all(root); }
  // Creates the parent folders first; binary output writes the text as given and replaces any
  // earlier file.
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << text;
  }
  fs::path root;
};

TEST_F(PlantedTree, AcceptsIncludesDownwardsAndWithinAFolder) {
  EXPECT_EQ(Join(CheckLayering(root)), "");
}

TEST_F(PlantedTree, FailsOnWhatBreaksTheLayers) {
  struct Case {
    const char* name;
    std::string file, text, expected;
  };
  const std::vector<Case> cases = {
      {"upward include", "src/low/up.cpp", "// x\n  #  include \"high/c.h\"\n",
       "src/low/up.cpp:2 includes high/: low may not include high"},
      {"unknown folder", "src/stray/s.h", "#pragma once\n",
       "src/stray has no line in the layers table of docs/architecture.md"},
      {"loop in the table", "docs/architecture.md", "```layers\nlow: high\nhigh: low\n```\n",
       "the layers table loops back to high"},
      {"no table", "docs/architecture.md", "# nothing\n", "no ```layers table found"},
  };
  // SetUp rebuilds the clean tree, so each case starts without the previous case's planted file or
  // broken table.
  for (const Case& c : cases) {
    SetUp();
    Write(c.file, c.text);
    std::string problems = Join(CheckLayering(root));
    // A substring match, so other problems may appear too, e.g. the loop case also reports "loops
    // back to low".
    EXPECT_NE(problems.find(c.expected), std::string::npos) << c.name << ":\n" << problems;
  }
}

}  // namespace
