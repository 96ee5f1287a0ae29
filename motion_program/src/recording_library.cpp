/*
 * Logs library calls in order, each as a name with its arguments as text, for callers to read back
 * through Names and Texts. Two of the Text overloads also act: one keeps a copy of each machine
 * record, the other fills in the version when there is no target.
 */
#include "movanta/recording_library.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace movanta {

std::vector<std::string> RecordingLibrary::Names() const {
  std::vector<std::string> names;
  for (const LibraryCall& call : calls) names.push_back(call.name);
  return names;
}

std::vector<std::string> RecordingLibrary::Texts() const {
  std::vector<std::string> texts;
  for (const LibraryCall& call : calls) texts.push_back(call.Text());
  return texts;
}

std::string RecordingLibrary::Text(double value) {
  char buffer[32];
  // Gives the shortest text that reads back as the same value, so 1.0 is logged as "1"; no double
  // needs all 32 characters.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string RecordingLibrary::Text(const MACH_PARAM* record) {
  if (record != nullptr) records.push_back(*record);
  return "record";
}

std::string RecordingLibrary::Text(CARD_CONFIG* cards) {
  if (cards == nullptr) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "{%u, 0x%X, %u, %u}", cards->wCardType, cards->wAddress, cards->wIRQ,
                cards->wReserved);
  return text;
}

std::string RecordingLibrary::Text(char* buffer) {
  if (buffer != nullptr && target_ == nullptr) std::strcpy(buffer, "5.01");
  return "buffer";
}

std::size_t RecordingLibrary::Record(const char* name, std::string arguments) {
  calls.push_back({name, std::move(arguments)});
  return calls.size() - 1;
}

}  // namespace movanta
