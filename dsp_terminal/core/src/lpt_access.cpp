/*
 * Reads and writes parallel port registers through a port that may be absent, and turns failures
 * into return values and, on request, message boxes. The path chosen at construction decides what
 * counts as a failure: with kRegisters a present port has none, while on the other path each
 * refused request is one.
 */
#include "comtera/lpt_access.h"

#include "platform/ui/message_service.h"

namespace comtera {

LptAccess::LptAccess(platform::parallel::ParallelPort* port, LptPath path,
                     platform::ui::MessageService& messages)
    : port_(port), path_(path), messages_(messages) {
  SetPorts(ports_);
}

void LptAccess::SetPorts(const LptPorts& ports) {
  ports_ = ports;
  if (port_) port_->SetBase(ports.data);
}

void LptAccess::Report(const char* text) {
  // Set for as long as Show runs, so code called meanwhile can tell that a box is open.
  box_open_ = true;
  messages_.Show({text, "", platform::ui::MessageIcon::None, platform::ui::MessageButtons::Ok});
  box_open_ = false;
}

int LptAccess::PortWrite(std::uint16_t port, std::uint8_t value, bool report) {
  if (!port_) {
    if (report) Report(kNoDeviceText);
    return 0;
  }
  const bool ok = port_->WriteRegister(port, value);
  if (path_ == LptPath::kRegisters) return value;  // plain port I/O has no failure
  if (!ok) {
    if (report) Report(kRequestFailedText);
    return 0;
  }
  return value;
}

std::uint32_t LptAccess::PortRead(std::uint16_t port, bool report, bool* failed) {
  if (failed) *failed = false;
  if (!port_) {
    if (failed) *failed = true;
    if (report) Report(kNoDeviceText);
    return 0;
  }
  const auto v = port_->ReadRegister(port);
  // A byte 0x80 comes back as 0xFFFFFF80. A missing value gives 0xFFFFFFFF, the same as a byte
  // 0xFF, and failed stays false.
  if (path_ == LptPath::kRegisters) {
    // A register read gives the byte sign-extended.
    return v ? static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*v & 0xFF)))
             : 0xFFFFFFFFu;
  }
  if (!v) {
    if (failed) *failed = true;
    if (report) Report(kRequestFailedText);
    return 0;
  }
  return *v;
}

bool LptAccess::SendBlock(std::span<const std::uint8_t> block) {
  return port_ != nullptr && port_->SendBlock(block);
}

}  // namespace comtera
