/*
 * Gives the fuzz targets one temporary folder per process, created on first use and removed by its
 * destructor at normal exit. It also provides helpers that write and read files in that folder,
 * split an input at a length prefix, and format dates in a fixed way. ScratchFile calls
 * ScratchFolder first, so the folder exists before any path in it is used.
 */
#include "fuzz_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace rw::fuzz {
namespace fs = std::filesystem;

namespace {

struct Scratch {
  std::string folder;
  Scratch() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    // If the temp path query fails, /tmp is used instead; the random number keeps the folders of
    // parallel fuzz processes apart.
    fs::path p =
        (ec ? fs::path("/tmp") : base) / ("rinkwarden-fuzz-" + std::to_string(std::random_device{}()));
    fs::create_directories(p, ec);
    folder = p.string();
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

}  // namespace

const std::string& ScratchFolder() {
  // Built only on the first call and destroyed at exit, which removes the folder and everything in
  // it.
  static const Scratch scratch;
  return scratch.folder;
}

std::string ScratchFile(const std::string& name, ByteSpan bytes) {
  const std::string path = ScratchFolder() + "/" + name;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadScratch(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TwoParts SplitTwo(ByteSpan data) {
  if (data.size() < 4) return {};
  const std::size_t n = static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8 |
                        static_cast<std::size_t>(data[2]) << 16 | static_cast<std::size_t>(data[3]) << 24;
  const ByteSpan rest = data.subspan(4);
  // The length is clamped to what follows it: the bytes 05 00 00 00 followed by three more give
  // those three as first and leave second empty.
  const std::size_t first = n < rest.size() ? n : rest.size();
  return {rest.first(first), rest.subspan(first)};
}

std::string FixedLocale::FormatDateTime(const LocalDateTime& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
         std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}

}  // namespace rw::fuzz
