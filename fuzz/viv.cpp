// The VIV archive reader and ExportFile: the export writes exactly what the reader extracts and
// nothing when extraction fails; the members rewritten into a new archive read back the same.
#include <algorithm>
#include <filesystem>

#include "fuzz_support.h"
#include "gamedata/refpack.h"
#include "gamedata/viv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rw;
  const ByteSpan archive = fuzz::Span(data, size);
  const auto entries = ParseVivDirectory(archive);
  if (!entries) return 0;
  const std::string archivePath = fuzz::ScratchFile("fuzzed.viv", archive);
  const std::string dest = fuzz::ScratchFolder() + "/member.out";

  std::vector<VivMember> members;
  const std::size_t limit = std::min<std::size_t>(entries->size(), 8);
  for (std::size_t i = 0; i < limit; ++i) {
    const std::string& name = (*entries)[i].name;
    RW_FUZZ_CHECK(name.find('\0') == std::string::npos);
    RW_FUZZ_CHECK(FindVivEntry(*entries, name) != nullptr);
    for (int mode : {0, 1}) {
      const auto member = ExtractVivMember(archive, name, mode == 1, 64ull * 1024 * 1024);
      std::error_code ec;
      std::filesystem::remove(dest, ec);
      const Status exported = ExportFile(archivePath, name, dest, mode);
      RW_FUZZ_CHECK(exported.ok() == member.ok());
      if (member) RW_FUZZ_CHECK(fuzz::ReadScratch(dest) == std::string(member->begin(), member->end()));
      if (!member) RW_FUZZ_CHECK(!std::filesystem::exists(dest, ec));
      if (member && mode == 0 && FindVivEntry(*entries, name) == &(*entries)[i])
        members.push_back({name, *member, false});
    }
  }
  // Stored members written into a new archive come back as they were.
  const auto rewritten = WriteViv(members);
  RW_FUZZ_CHECK(rewritten.ok());
  const auto reread = ParseVivDirectory(*rewritten);
  RW_FUZZ_CHECK(reread.ok() && reread->size() == members.size());
  for (const VivMember& m : members) {
    if (FindVivEntry(*reread, m.name) != &(*reread)[static_cast<std::size_t>(&m - members.data())]) continue;
    const auto back = ExtractVivMember(*rewritten, m.name, false, 64ull * 1024 * 1024);
    RW_FUZZ_CHECK(back.ok() && *back == m.data);
  }
  return 0;
}
