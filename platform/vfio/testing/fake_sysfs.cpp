/*
 * Builds a throwaway directory tree laid out like the PCI part of sysfs. The constructor creates
 * the root folder, Add() fills one folder per function, and the destructor deletes the tree. Add()
 * writes a zeroed configuration file first and then patches single fields through WriteConfig(),
 * which can also be called later for a function already added.
 */
#include "platform/vfio/fake_sysfs.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace platform::vfio::testing {
namespace fs = std::filesystem;
namespace {

constexpr std::uint64_t kResourceIo = 0x40101;
constexpr std::uint64_t kResourceMem = 0x40200;

std::string ResourceLine(std::uint64_t start, std::uint64_t end, std::uint64_t flags) {
  // Three numbers of 18 characters, two spaces and a newline make 57, so the line and its
  // terminator fit.
  char line[80];
  std::snprintf(line, sizeof line, "0x%016llx 0x%016llx 0x%016llx\n", static_cast<unsigned long long>(start),
                static_cast<unsigned long long>(end), static_cast<unsigned long long>(flags));
  return line;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string IdText(std::uint16_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x\n", id);
  return text;
}

}  // namespace

FakePciFunction MarvekFunction(const std::string& name, std::uint16_t device, int group, unsigned ordinal) {
  FakePciFunction f;
  f.name = name;
  f.device = device;
  f.iommu_group = group;
  // Spacing by ordinal keeps cards apart: ordinal 2 gets memory at 0xFEB20000, ports at 0xE200 and
  // BAR 2 at 0xFEB21000.
  const std::uint64_t memory = 0xFEB00000u + 0x10000u * ordinal;
  f.bars[0] = FakeBar{false, memory, 0x80};
  f.bars[1] = FakeBar{true, 0xE000u + 0x100u * ordinal, 0x80};
  f.bars[2] = FakeBar{false, memory + 0x1000, 0x200};
  return f;
}

FakeSysfs::FakeSysfs() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fake-sysfs-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  root_ = pattern;
  fs::create_directories(root_ + "/bus/pci/devices");
}

FakeSysfs::~FakeSysfs() {
  std::error_code error;
  // The error_code overload does not report a failed removal by throwing, which a destructor must
  // not do.
  fs::remove_all(root_, error);
}

void FakeSysfs::Add(const FakePciFunction& f) {
  const fs::path dir = root_ + "/bus/pci/devices/" + f.name;
  fs::create_directories(dir);
  WriteText(dir / "vendor", IdText(f.vendor));
  WriteText(dir / "device", IdText(f.device));

  std::string resource;
  for (const auto& bar : f.bars) {
    // The end address is inclusive: 0x80 bytes at 0xFEB00000 end at 0xFEB0007F. An absent BAR
    // still gets a zero line, because a line's position gives its BAR number.
    resource += bar ? ResourceLine(bar->start, bar->start + bar->bytes - 1, bar->io ? kResourceIo : kResourceMem)
                    : ResourceLine(0, 0, 0);
  }
  for (int i = 6; i < 13; ++i) resource += ResourceLine(0, 0, 0);
  WriteText(dir / "resource", f.resource_text.value_or(resource));

  // The file must exist before WriteConfig() runs, since opening for both reading and writing does
  // not create it.
  WriteText(dir / "config", std::string(256, '\0'));
  WriteConfig(f.name, 0x00, 2, f.vendor);
  WriteConfig(f.name, 0x02, 2, f.device);
  for (unsigned i = 0; i < f.bars.size(); ++i) {
    // Bit 0 marks an I/O BAR, so ports at 0xE000 are stored as 0xE001.
    if (f.bars[i]) WriteConfig(f.name, 0x10 + 4 * i, 4, static_cast<std::uint32_t>(f.bars[i]->start) | (f.bars[i]->io ? 1u : 0u));
  }
  WriteConfig(f.name, 0x3D, 1, f.interrupt_pin);

  // The link resolves to a folder under root_ that is not created here, so readers must take the
  // group number from the link text. Creating a link that exists throws, so a name with a group or
  // driver can be added once.
  if (f.iommu_group) fs::create_directory_symlink("../../../../kernel/iommu_groups/" + std::to_string(*f.iommu_group), dir / "iommu_group");
  if (!f.driver.empty()) fs::create_directory_symlink("../../../../bus/pci/drivers/" + f.driver, dir / "driver");
}

void FakeSysfs::WriteConfig(const std::string& name, std::uint32_t offset, unsigned bytes, std::uint32_t value) {
  std::fstream io(root_ + "/bus/pci/devices/" + name + "/config", std::ios::in | std::ios::out | std::ios::binary);
  io.seekp(offset);
  // Lowest byte first, as PCI configuration space requires: 0x16A4 is written as A4, 16.
  for (unsigned i = 0; i < bytes; ++i) io.put(static_cast<char>(value >> (8 * i)));
}

}  // namespace platform::vfio::testing
