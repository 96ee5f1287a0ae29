/*
 * Turns four capture bytes into a double, byte0 first, by packing them into one C32 word.
 */
#include "drive_capture/c32_floating_transfer.h"

#include "platform/c32_float.h"

namespace drivara2 {

double C32_Float_To_Double(std::uint8_t byte0, std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte3) {
  return platform::C32WordToDouble(platform::C32Word(byte0, byte1, byte2, byte3));
}

}  // namespace drivara2
