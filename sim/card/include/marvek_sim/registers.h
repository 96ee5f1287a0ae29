#pragma once
// Register offsets of the card. Space 1 is the PCI bridge, space 2 the chip:
// 16-bit registers at even offsets, where a read and a write at one offset are
// often different registers.
#include <cstdint>

namespace marvek_sim::reg {

inline constexpr std::uint32_t kBridgeSpaceBytes = 0x80;
inline constexpr std::uint32_t kChipSpaceBytes = 0x200;

// Bridge: interrupt control/status byte.
inline constexpr std::uint32_t kBridgeIntCsr = 0x4C;
inline constexpr std::uint8_t kIntCsrLocalEnable = 0x01;
inline constexpr std::uint8_t kIntCsrLocalActive = 0x04;  // read only
inline constexpr std::uint8_t kIntCsrPciEnable = 0x40;

// Core.
inline constexpr std::uint32_t kResetAndSource = 0x00;  // write: module reset; read: source
inline constexpr std::uint32_t kIrqSelect = 0x04;
inline constexpr std::uint32_t kCardSetup = 0x06;
inline constexpr std::uint32_t kRequestClear = 0x08;

// Pulse generator (a = axis 0-5).
constexpr std::uint32_t PulseCommand(int a) { return 0x20 + 2u * a; }
constexpr std::uint32_t OutputConfig(int a) { return 0x2C + 2u * a; }  // write
inline constexpr std::uint32_t kFifoStatus = 0x2C;                    // read
constexpr std::uint32_t FifoStock(int a) { return 0x2E + 2u * (a / 2); }  // read
inline constexpr std::uint32_t kDdaCondition = 0x34;                  // read
inline constexpr std::uint32_t kShiftOut = 0x36;                      // read
inline constexpr std::uint32_t kDdaControl = 0x38;
inline constexpr std::uint32_t kCycle = 0x3A;
inline constexpr std::uint32_t kMinStock = 0x3C;
constexpr std::uint32_t FifoErase(int a) { return 0x1A0 + 2u * a; }      // write
constexpr std::uint32_t OutputCounterLow(int a) { return 0x1A0 + 4u * a; }  // read
constexpr std::uint32_t PulseDivider(int a) { return 0x1AC + 2u * a; }   // write
inline constexpr std::uint32_t kDdaClear = 0x1B8;
inline constexpr std::uint32_t kCounterEnable = 0x1BA;
inline constexpr std::uint32_t kCounterLatch = 0x1BE;
inline constexpr std::uint16_t kCounterLatchCommand = 13;

// Encoders (ch = channel 0-8, g = group 0-2).
constexpr std::uint32_t EncoderBase(int ch) { return 0x40 + 0x20u * (ch / 3) + 8u * (ch % 3); }
constexpr std::uint32_t EncoderGroup(int g) { return 0x58 + 0x20u * g; }
inline constexpr std::uint32_t kEncoderControl = 0x5A;
inline constexpr std::uint32_t kEncoderClear = 0x5C;

// Remote I/O (s = set 0-1, p = port 0-2, w = word 0-3).
constexpr std::uint32_t RemoteWord(int s, int p, int w) { return 0xA0 + 0x20u * s + 8u * p + 2u * w; }
constexpr std::uint32_t RemoteControl(int s, int word) { return 0xB8 + 0x20u * s + 2u * word; }

// A/D.
constexpr std::uint32_t AdcChannel(int ch) { return 0xE0 + 2u * ch; }
inline constexpr std::uint32_t kAdcInterrupt = 0xF0;
inline constexpr std::uint32_t kAdcClock = 0xF2;
inline constexpr std::uint32_t kAdcChannels = 0xF4;
inline constexpr std::uint32_t kAdcControl = 0xF6;

// Local I/O.
inline constexpr std::uint32_t kLocalLow = 0x100;
inline constexpr std::uint32_t kLocalHigh = 0x102;
inline constexpr std::uint32_t kLocalControl = 0x104;  // write; read: DFI 0-15
inline constexpr std::uint32_t kLdiInterrupt = 0x106;  // write; read: DFI 16-31
inline constexpr std::uint32_t kDfiInterrupt = 0x108;  // write; read: condition
inline constexpr std::uint32_t kTimerLow = 0x10A;
inline constexpr std::uint32_t kTimerHigh = 0x10C;
inline constexpr std::uint32_t kWatchdogResetLow = 0x10E;
inline constexpr std::uint32_t kWatchdogResetHigh = 0x110;
inline constexpr std::uint32_t kWatchdogValue = 0x112;
inline constexpr std::uint32_t kWatchdogRefresh = 0x114;

// Position loop.
constexpr std::uint32_t ScaleGain(int a) { return 0x120 + 2u * a; }  // write; read: error counter
inline constexpr std::uint32_t kLoopInterrupt = 0x12C;                // write; read: condition
inline constexpr std::uint32_t kLoopControl = 0x12E;
inline constexpr std::uint32_t kLoopLatch = 0x13E;
inline constexpr std::uint16_t kLoopLatchCommand = 9;

// D/A (ch = channel 0-7).
constexpr std::uint32_t DacBase(int ch) { return 0x140 + 0x20u * (ch / 3) + 8u * (ch % 3); }
inline constexpr std::uint32_t kDacControl = 0x158;
inline constexpr std::uint32_t kDacChannels = 0x15A;

// Interrupt source bits (register 0x00) and module reset numbers 1-9 (bit m-1).
enum Source : int {
  kSourceDda = 0, kSourceEnc012, kSourceEnc345, kSourceEnc678, kSourceRio0,
  kSourceRio1, kSourceAdc, kSourceLio, kSourcePcl, kSourceCount
};
inline constexpr int kResetAllModules = 10;

// What an unassigned offset or a write-only register reads back.
inline constexpr std::uint16_t kOpenBus = 0xFFFF;

}  // namespace marvek_sim::reg
