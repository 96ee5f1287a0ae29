#pragma once
// Test support: files a load must refuse at once, made in a test's folder:
// a FIFO without a writer (a blocking open waits for good), /dev/zero (never
// ends), a /proc file (says size 0) and a regular file one byte past the
// load's bound; each with the reason the user is told.
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace drivara2::testing {

struct RefusedFile {
  std::string file;
  std::string reason;
};

inline std::vector<RefusedFile> RefusedFiles(const std::string& folder, std::size_t bound) {
  const std::string fifo = folder + "/fifo.txt";
  ::mkfifo(fifo.c_str(), 0600);
  const std::string large = folder + "/large.txt";
  std::ofstream(large, std::ios::binary) << "START\r\n";
  std::filesystem::resize_file(large, bound + 1);
  return {{fifo, "is not a regular file"},
          {"/dev/zero", "is not a regular file"},
          {"/proc/self/status", "is a kernel file"},
          {large, "is larger than the program reads"}};
}

}  // namespace drivara2::testing
