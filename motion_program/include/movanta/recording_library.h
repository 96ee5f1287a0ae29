#pragma once
// A stand-in for the motion command library that records every call with its
// arguments and answers from a rule the test sets (0 by default). Records
// handed to QMX_SetMachParam are kept whole.
#include <functional>
#include <string>
#include <vector>

#include "movanta/library.h"

namespace movanta {

struct LibraryCall {
  std::string name;
  std::string arguments;  // "0, 1, 2, 3, -1, -1, 0"; out-values as "out", records as "record"
  std::string Text() const { return name + "(" + arguments + ")"; }
};

class RecordingLibrary final : public Library {
 public:
  // The result of a call, by the call as recorded.
  using Answer = std::function<double(const LibraryCall& call)>;

  std::vector<LibraryCall> calls;
  std::vector<MACH_PARAM> records;  // every record given to QMX_SetMachParam, in order
  Answer answer;

  std::vector<std::string> Names() const;
  std::vector<std::string> Texts() const;
  void Clear() {
    calls.clear();
    records.clear();
  }

#define MOVANTA_RECORD(result, name, parameters, arguments) \
  result name parameters override { return static_cast<result>(Record(#name, Arguments arguments)); }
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

  double Record(const char* name, std::string arguments);
};

}  // namespace movanta
