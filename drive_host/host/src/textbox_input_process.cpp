#include "drivara2_host/textbox_input_process.h"

#include "drivara2_host/plausibility.h"
#include "platform/number_text.h"

namespace drivara2 {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One number written plainly: an optional sign, digits with at most one
// point, an optional exponent; no blanks, no other characters.
bool IsPlainNumber(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == text.size() && platform::IsNumberText(text);
}

}  // namespace

bool TextBox_Input_Process::SendTaken(const std::string& line) {
  return host_.ExchangeTaken(line, host_.link().Exchange(line, 5));
}

void TextBox_Input_Process::FA_Input_Process(const std::string& text, std::int16_t element) {
  if (element != 1 && element != 2) return;
  double v = platform::LeadingNumberValue(text);
  FormState& main = host_.Main();
  const char* box = element == 1 ? "txtFA_P1" : "txtFA_P2";
  const std::string held = main[box].text;
  bool taken = false;
  if (element == 1) {
    if (v < 0) v = 10;
    main["txtFA_P1"].text = platform::DecimalText(v);
    host_.Changed();
    taken = SendTaken("FA " + main["txtFA_P1"].text + "\r");
  } else {
    if (v < 0) v = 1;
    main["txtFA_P2"].text = platform::DecimalText(v);
    host_.Changed();
    // The velocity goes as typed only when that is one plain number: no box
    // text adds words or line ends to the command.
    const std::string& velocity = main["txtFA_P1"].text;
    const std::string first =
        IsPlainNumber(velocity) ? velocity : platform::DecimalText(platform::LeadingNumberValue(velocity));
    taken = SendTaken("FA " + first + " " + main["txtFA_P2"].text + "\r");
  }
  if (!taken) {
    // The drive keeps its value, and so does the box.
    main[box].text = held;
    host_.Changed();
  }
}

void TextBox_Input_Process::Gain_Input_Process(const std::string& text, std::int16_t axis,
                                               std::int16_t element) {
  if (axis < 1 || axis > 3 || element < 1 || element > 3) return;
  const auto a = static_cast<std::size_t>(axis - 1);
  const auto e = static_cast<std::size_t>(element);
  FormControl& box = host_.Main()[kGainBoxes[a][e - 1]];
  double v = platform::LeadingNumberValue(text);
  if (host_.ParametersLoaded != kTrue) {
    box.text = platform::DecimalText(v);
    host_.Changed();
    return;
  }
  ParameterGroup& group = *host_.table().Find(kGainGroups[a]);
  if (!platform::IsNumberText(text) || v < 0) v = platform::LeadingNumberValue(GroupElement(&group, e));
  // A group the drive answered short gets the element it lacks.
  if (group.size() <= e) group.resize(e + 1);
  const std::string held = group[e];
  box.text = platform::DecimalText(v);
  group[e] = box.text;
  host_.Changed();
  std::string line = kGainGroups[a];
  for (std::size_t i = 1; i <= e; ++i) line += " " + group[i];
  if (!SendTaken(line + "\r")) {
    // The drive keeps its value (it refused the line, or never got it), and
    // so do the table and the box.
    group[e] = held;
    box.text = held;
    host_.Changed();
    return;
  }
  host_.ParametersSaved = kFalse;
}

}  // namespace drivara2
