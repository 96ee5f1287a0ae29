#pragma once
// The record of one open card and the shadows of its write-only registers.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "exports.h"
#include "platform/kernel_driver.h"

namespace ravo {

inline constexpr unsigned kMaxCards = 12;
inline constexpr unsigned kModuleCount = 9;  // DDA, ENC012, ENC345, ENC678, RIO0, RIO1, ADC, LIO, PCL

// Address spaces: 0-5 the base address registers, 6 the expansion ROM.
inline constexpr unsigned kSpaceCount = 7;
inline constexpr unsigned kBridgeSpace = 1;  // PCI bridge registers
inline constexpr unsigned kChipSpace = 2;    // the card's 16-bit chip registers

struct AddrSpace {
  std::uint32_t item = 0;  // resource item that backs the space
  bool is_memory = false;
  bool active = false;
};

// Every shadow is zero for a fresh record, so a closed and reopened card
// starts from power-on values without a separate reset step.
struct Shadows {
  std::uint16_t irq_select = 0;

  std::array<std::uint16_t, 6> dda_output_config{};
  std::uint16_t dda_control = 0;
  std::uint16_t dda_cycle = 0;
  std::uint16_t dda_counter_enable = 0;

  std::array<std::uint16_t, 9> enc_input_config{};
  std::array<std::uint16_t, 9> enc_trigger{};
  std::array<std::uint16_t, 3> enc_group_enable{};
  std::uint16_t enc_control = 0;

  std::uint16_t lio_control = 0;
  std::uint32_t lio_output = 0;
  std::uint16_t ldi_types = 0;
  std::uint16_t ldi_mask = 0;
  std::uint16_t dfi_types = 0;
  std::uint16_t dfi_mask = 0;

  std::array<std::array<std::uint16_t, 3>, 2> rio_control{};
  std::array<std::array<std::uint16_t, 3>, 2> rio_mask{};

  std::uint16_t adc_int_enable = 0;
  std::uint16_t adc_channel = 0;
  std::uint16_t adc_control = 0;
  std::array<std::uint16_t, 8> adc_conv_type{};
  std::array<std::uint16_t, 8> adc_comp_word{};
  std::uint16_t adc_comp_int_mask = 0;

  std::uint16_t dac_control = 0;
  std::uint16_t dac_channel = 0;

  std::array<std::uint16_t, 6> pcl_gain{};
  std::uint16_t pcl_overflow_enable = 0;
  std::uint16_t pcl_control = 0;
};

struct CardModel {
  std::uint16_t type = 2;  // 2 four-axis, 3 six-axis
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
};
inline constexpr CardModel kFourAxisModel{2, 0x16A4, 0x4000};
inline constexpr CardModel kSixAxisModel{3, 0x16A4, 0x6000};

// Empty: no card. Reserved: an open runs; only the opener touches the record.
// Starting: open and usable, not yet closable (init finishing).
// Open: usable and closable. Closing: being torn down, unusable.
enum class CardState { Empty, Reserved, Starting, Open, Closing };

// The record of one card index. Records live as long as the library, so a
// call racing a close never reaches freed memory: it finds the state changed.
struct Card {
  unsigned short index = 0;

  // Guards the state and, outside Reserved, every field below; held for each
  // register access and each shadow update together with its write. Never
  // held while a callback runs.
  std::mutex mutex;
  CardState state = CardState::Empty;

  // Kept from one open to the next.
  CardModel model;
  float cycle_time_ms = 0.0f;
  std::array<std::uint32_t, 5> isr_values{};  // of the old routine setter; never used

  // Cleared at close.

  // The driver stays alive as long as the card, whatever happens to the
  // installed-driver slot meanwhile.
  std::shared_ptr<platform::kdrv::KernelDriver> driver;
  std::unique_ptr<platform::kdrv::DriverHandle> handle;
  std::uint32_t card_handle = 0;  // from registration, 0 when none
  platform::kdrv::PciSlot slot;
  platform::kdrv::CardResources resources;
  std::array<AddrSpace, kSpaceCount> spaces{};

  platform::kdrv::InterruptDescription interrupt{};
  std::array<platform::kdrv::Transfer, 2> acknowledge{};
  std::thread thread;

  // Stored before interrupts are enabled, cleared at close.
  std::array<RAVO_ISR_FUNCTION, kModuleCount> callbacks{};

  Shadows shadows;
};

// Back to a closed card: nothing registered, no handle, power-on shadows.
// Keeps what survives a close. The caller holds the lock and has stopped the thread.
void ClearOpenState(Card& card);

}  // namespace ravo
