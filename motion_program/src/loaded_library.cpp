/*
 * Resolves the motion library's functions on demand: the slot number indexes both the cached
 * addresses and the function names, and the first lookup opens the library. A failed open or
 * lookup ends in one exit path.
 */
#include "movanta/loaded_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace movanta {

LoadedLibrary::LoadedLibrary(std::string file, FailureHandler on_failure)
    : file_(std::move(file)), on_failure_(std::move(on_failure)) {}

void* LoadedLibrary::Address(Slot slot) {
  const auto index = static_cast<std::size_t>(slot);
  if (addresses_[index] != nullptr) return addresses_[index];
  if (handle_ == nullptr) {
    handle_ = dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      const char* why = dlerror();
      Fail("Cannot load the motion library " + file_ + ": " + (why ? why : "unknown error"));
    }
  }
  const std::string name(kLibraryFunctionNames[index]);
  void* address = dlsym(handle_, name.c_str());
  if (address == nullptr) Fail("The function " + name + " was not found in the motion library " + file_ + ".");
  addresses_[index] = address;
  return address;
}

void LoadedLibrary::Fail(const std::string& text) {
  if (on_failure_) {
    on_failure_(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  // Reached even when the handler returns, so Address does not hand its caller a null pointer.
  std::exit(1);
}

}  // namespace movanta
