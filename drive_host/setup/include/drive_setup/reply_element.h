#pragma once
// Reading an element of a split reply that may have come short.
#include <cstddef>
#include <string_view>

namespace drivara2::setup {

// The element of a reply, or the empty text when the reply is shorter.
template <class Group>
std::string_view ElementOrEmpty(const Group& group, std::size_t element) {
  return element < group.size() ? std::string_view(group[element]) : std::string_view();
}

}  // namespace drivara2::setup
