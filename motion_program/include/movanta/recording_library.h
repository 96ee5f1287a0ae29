#pragma once
// A stand-in for the motion command library that records every call with its
// arguments and answers from a rule the test sets (0 by default), or hands
// the call on to a real binding and records its result. Records handed to
// QMX_SetMachParam are kept whole.
#include <functional>
#include <string>
#include <vector>

#include "movanta/library.h"

namespace movanta {

struct LibraryCall {
  std::string name;
  std::string arguments;  // "0, 1, 2, 3, -1, -1, 0"; out-values as "out", records as "record"
  double result = 0;
  std::string Text() const { return name + "(" + arguments + ")"; }
};

class RecordingLibrary final : public Library {
 public:
  // The result of a call, by the call as recorded.
  using Answer = std::function<double(const LibraryCall& call)>;

  explicit RecordingLibrary(Library* target = nullptr) : target_(target) {}

  std::vector<LibraryCall> calls;
  std::vector<MACH_PARAM> records;  // every record given to QMX_SetMachParam, in order
  Answer answer;

  std::vector<std::string> Names() const;
  std::vector<std::string> Texts() const;
  void Clear() {
    calls.clear();
    records.clear();
  }

#define MOVANTA_RECORD(type, name, parameters, arguments)                                      \
  type name parameters override {                                                              \
    const std::size_t index = Record(#name, Arguments arguments);                              \
    const type outcome = target_ ? target_->name arguments : static_cast<type>(Answered(index)); \
    calls[index].result = static_cast<double>(outcome);                                          \
    return outcome;                                                                              \
  }
  MOVANTA_LIBRARY_FUNCTIONS(MOVANTA_RECORD)
#undef MOVANTA_RECORD

 private:
  template <class... T>
  std::string Arguments(T... values) {
    std::string text;
    ((text += (text.empty() ? "" : ", ") + Text(values)), ...);
    return text;
  }
  std::string Text(double value);
  std::string Text(float value) { return Text(static_cast<double>(value)); }
  template <class T>
    requires std::is_integral_v<T>
  std::string Text(T value) {
    return std::to_string(static_cast<long long>(value));
  }
  std::string Text(const MACH_PARAM* record);
  std::string Text(CARD_CONFIG* cards);
  std::string Text(char* buffer);
  std::string Text(const void*) { return "out"; }

  std::size_t Record(const char* name, std::string arguments);
  double Answered(std::size_t index) const { return answer ? answer(calls[index]) : 0.0; }

  Library* target_;
};

}  // namespace movanta
