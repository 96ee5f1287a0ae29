#pragma once
// The program's binding of the motion command library: the library file is
// opened by the system's library search at the first call of any function,
// and each function is looked up by name at its own first call; the address
// then serves every later call. A library or function that cannot be found
// is reported through the failure handler and ends the process with status 1.
// Called from the user-interface thread only.
#include <functional>
#include <string>

#include "movanta/library.h"

namespace movanta {

inline constexpr const char* kLibraryFile = "libQMXLPCI_50.so";

class LoadedLibrary final : public Library {
 public:
  // Shows the text of a failure; the process ends when it returns.
  using FailureHandler = std::function<void(const std::string& text)>;

  explicit LoadedLibrary(std::string file = kLibraryFile, FailureHandler on_failure = {});

#define MOVANTA_BIND(result, name, parameters, arguments) \
  result name parameters override { return Function<decltype(&::name)>(Slot::name) arguments; }
  MOVANTA_LIBRARY_FUNCTIONS(MOVANTA_BIND)
#undef MOVANTA_BIND

 private:
  enum class Slot {
#define MOVANTA_SLOT(result, name, parameters, arguments) name,
    MOVANTA_LIBRARY_FUNCTIONS(MOVANTA_SLOT)
#undef MOVANTA_SLOT
  };

  template <class Pointer>
  Pointer Function(Slot slot) {
    return reinterpret_cast<Pointer>(Address(slot));
  }
  void* Address(Slot slot);
  [[noreturn]] void Fail(const std::string& text);

  std::string file_;
  FailureHandler on_failure_;
  void* handle_ = nullptr;  // kept open for the life of the process
  std::array<void*, kLibraryFunctionCount> addresses_{};
};

}  // namespace movanta
