/*
 * Reads PCI functions from the text files, binary configuration space and links of a sysfs tree.
 * Functions lists the devices, and the name of an entry then serves as the key for the other
 * queries, which open their files anew on each call. Missing or malformed content becomes an empty
 * result or false, so callers must check before using a value.
 */
#include "pci_sysfs.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform::vfio {
namespace fs = std::filesystem;
namespace {

// Resource flags of the kernel's resource file.
constexpr std::uint64_t kResourceIo = 0x100;
constexpr std::uint64_t kResourceMem = 0x200;
// Anything longer is no ID or resource file.
constexpr std::size_t kMaxLine = 128;

// A missing file, an empty file and an overlong line all give nullopt. A blank first line comes
// back as text, and ParseHex then refuses it.
std::optional<std::string> FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line) || line.size() > kMaxLine) return std::nullopt;
  return line;
}

// A whole hexadecimal number ("0x16a4"), nothing around it but blanks.
std::optional<std::uint64_t> ParseHex(const std::string& text) {
  std::istringstream in(text);
  std::string word, rest;
  if (!(in >> word) || (in >> rest)) return std::nullopt;
  // The prefix goes only if something follows it; a bare "0x" keeps its x and fails as a digit
  // below.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.erase(0, 2);
  // Sixteen hexadecimal digits fill 64 bits exactly, so the shifts below lose nothing.
  if (word.empty() || word.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : word) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// A vendor or device ID file: one 16-bit hexadecimal number.
bool ReadId(const std::string& path, std::uint32_t& id) {
  const auto line = FirstLine(path);
  const auto value = line ? ParseHex(*line) : std::nullopt;
  if (!value.has_value() || value.value() > 0xFFFF) return false;
  id = static_cast<std::uint32_t>(value.value());
  return true;
}

// Expects exactly three numbers: start, end and flags. An unused BAR is a valid result whose
// Present() is false, whereas nullopt means the line is malformed.
std::optional<BarResource> ParseResourceLine(const std::string& line) {
  std::istringstream in(line);
  std::string start_text, end_text, flags_text, rest;
  if (!(in >> start_text >> end_text >> flags_text) || (in >> rest)) return std::nullopt;
  const auto start = ParseHex(start_text), end = ParseHex(end_text), flags = ParseHex(flags_text);
  if (!start || !end || !flags) return std::nullopt;
  BarResource bar;
  if (*start == 0 && *end == 0) return bar;  // unused
  // Without this check the unsigned subtraction below would wrap to a huge size.
  if (*end < *start) return std::nullopt;
  bar.io = (*flags & kResourceIo) != 0;
  bar.memory = (*flags & kResourceMem) != 0;
  // A range must be either I/O or memory; both flags or neither is refused.
  if (bar.io == bar.memory) return std::nullopt;
  // The end address is inclusive: 0xe000 to 0xe0ff is 0xff + 1 = 256 bytes.
  bar.bytes = *end - *start + 1;
  return bar;
}

}  // namespace

// The length and the %n count both have to be 12, as in "0000:02:04.0", so nothing may follow the
// function digit. A device has 5 bits and a function 3, hence the limits 31 and 7.
std::optional<PciAddress> ParseFunctionName(const std::string& name) {
  unsigned domain = 0, bus = 0, device = 0, function = 0;
  int used = 0;
  if (name.size() != 12 ||
      std::sscanf(name.c_str(), "%4x:%2x:%2x.%1x%n", &domain, &bus, &device, &function, &used) != 4 || used != 12 ||
      device > 31 || function > 7)
    return std::nullopt;
  return PciAddress{domain, bus, device, function};
}

// The masks keep each field to its printed width, so the 12 characters and the terminator fit the
// buffer.
std::string FunctionName(const PciAddress& a) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x:%02x:%02x.%x", a.domain & 0xFFFF, a.bus & 0xFF, a.device & 0x1F,
                a.function & 7);
  return text;
}

// Domain 1, bus 2 becomes 1 << 8 | 2 = 258, and AddressOf splits it again into 258 >> 8 = 1 and
// 258 & 0xFF = 2. This needs a bus number below 256.
kdrv::PciSlot SlotOf(const PciAddress& a) { return {a.domain << 8 | a.bus, a.device, a.function}; }
PciAddress AddressOf(const kdrv::PciSlot& s) { return {s.bus >> 8, s.bus & 0xFF, s.slot, s.function}; }

PciSysfs::PciSysfs(std::string sysfs_root) : devices_(std::move(sysfs_root) + "/bus/pci/devices") {}

std::string PciSysfs::Dir(const std::string& name) const { return devices_ + "/" + name; }

std::vector<PciFunction> PciSysfs::Functions() const {
  std::vector<PciFunction> found;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(devices_, error)) {
    const std::string name = entry.path().filename().string();
    const auto address = ParseFunctionName(name);
    if (!address) continue;
    PciFunction f{name, *address, 0, 0};
    if (ReadId(Dir(name) + "/vendor", f.vendor_id) && ReadId(Dir(name) + "/device", f.device_id)) found.push_back(f);
  }
  // Directory order is unspecified; sorting makes the list repeatable for the same set of cards.
  std::sort(found.begin(), found.end(),
            [](const PciFunction& a, const PciFunction& b) { return a.address < b.address; });
  return found;
}

bool PciSysfs::Exists(const std::string& name) const {
  std::error_code error;
  return fs::is_regular_file(Dir(name) + "/vendor", error);
}

std::optional<std::array<BarResource, 6>> PciSysfs::Bars(const std::string& name) const {
  std::ifstream in(Dir(name) + "/resource");
  if (!in) return std::nullopt;
  std::array<BarResource, 6> bars{};
  std::string line;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    // Just the first six lines are read; later ones are ignored. One bad line rejects the whole
    // set, so no partial BAR list gets out.
    if (!std::getline(in, line) || line.size() > kMaxLine) return std::nullopt;
    const auto bar = ParseResourceLine(line);
    if (!bar) return std::nullopt;
    bars[i] = *bar;
  }
  return bars;
}

std::optional<std::uint32_t> PciSysfs::ReadConfig(const std::string& name, std::uint32_t offset,
                                                  unsigned bytes) const {
  if (bytes != 1 && bytes != 2 && bytes != 4) return std::nullopt;
  std::ifstream in(Dir(name) + "/config", std::ios::binary);
  if (!in || !in.seekg(offset)) return std::nullopt;
  unsigned char raw[4] = {};
  // A short read, such as one past the end of the file, fails as a whole.
  if (!in.read(reinterpret_cast<char*>(raw), bytes)) return std::nullopt;
  std::uint32_t value = 0;
  // Starts at the highest byte: A4 16 in the file becomes 0x16, then 0x16A4. Testing i before the
  // decrement lets the unsigned counter stop at zero.
  for (unsigned i = bytes; i-- > 0;) value = value << 8 | raw[i];
  return value;
}

std::optional<int> PciSysfs::IommuGroup(const std::string& name) const {
  std::error_code error;
  const fs::path target = fs::read_symlink(Dir(name) + "/iommu_group", error);
  if (error) return std::nullopt;
  const std::string number = target.filename().string();
  // Nine digits at most fit an int, so std::stoi cannot throw.
  if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(number);
}

std::string PciSysfs::Driver(const std::string& name) const {
  std::error_code error;
  const fs::path target = fs::read_symlink(Dir(name) + "/driver", error);
  return error ? std::string() : target.filename().string();
}

}  // namespace platform::vfio
