/*
 * Turns the text of a configuration file into a BusConfig. ParseConfig cuts the text into lines
 * and feeds them in order to one Parser, which remembers the current section and sends each key to
 * the bus, card or axis handler. Finish must run after the last line, because the card count may
 * stand before or after the card sections. Parsing stops at the first error, and values are
 * written straight into the caller's config, so after a failure it may hold part of the file.
 */
#include "marvek_sim/config_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace marvek_sim {
namespace {

// Carriage returns count as blanks because ParseConfig splits at newlines alone; lines ending in
// CR LF thus parse the same. The result is a view into the argument, not a copy.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The whole text must be one decimal number: "12x", an empty text, a leading plus sign and a
// number beyond 64 bits all fail. After "12x" the value already holds 12, so callers that must
// keep the old setting parse into a local first.
bool ParseInt(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Stage lengths in pulses: far beyond any stage, yet in 1/65536 pulse still
// well inside 64 bits, so no file can make the stage arithmetic overflow.
constexpr std::int64_t kLongestStageLength = std::int64_t{1} << 40;

// Both bounds are allowed, and the target stays untouched on failure.
bool ParseLength(std::string_view text, std::int64_t& value) {
  std::int64_t parsed = 0;
  if (!ParseInt(text, parsed) || parsed < -kLongestStageLength || parsed > kLongestStageLength) return false;
  value = parsed;
  return true;
}

// What the model carries: a D/A code at full scale (32767) times the loop
// velocity moves the stage at most 2^25 pulses a cycle, so no cycle's step
// overflows the stage position (1/65536 pulse in 64 bits); the clock's speed
// factor keeps a cycle's wall time in whole nanoseconds.
constexpr double kLargestLoopVelocity = 1024.0;
// BusKey's error text spells out these two bounds again; change them together.
constexpr double kSlowestSpeed = 1e-3;
constexpr double kFastestSpeed = 1e3;

// Finite numbers only: "nan" and "inf" are no setting.
bool ParseDouble(std::string_view text, double& value) {
  // strtod needs a terminated string, which a view into the file text is not.
  const std::string copy(text);
  // Without this test an empty value would pass as 0: strtod converts nothing and leaves end at
  // the start, which is also the end.
  if (copy.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an older error would
  // otherwise be taken for this one.
  errno = 0;
  const double parsed = std::strtod(copy.c_str(), &end);
  if (errno != 0 || end != copy.c_str() + copy.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// Here "no" is short for normally-open, whereas ParseYesNo reads the same word as false. Spelling
// is case-sensitive, and an unknown word leaves the contact as it was.
bool ParseContact(std::string_view text, Contact& contact) {
  if (text == "normally-open" || text == "no") contact = Contact::NormallyOpen;
  else if (text == "normally-closed" || text == "nc") contact = Contact::NormallyClosed;
  else return false;
  return true;
}

bool ParseMapping(std::string_view text, Mapping& mapping) {
  if (text == "memory") mapping = Mapping::Memory;
  else if (text == "io") mapping = Mapping::Io;
  else return false;
  return true;
}

bool ParseYesNo(std::string_view text, bool& value) {
  if (text == "yes" || text == "true" || text == "1") value = true;
  else if (text == "no" || text == "false" || text == "0") value = false;
  else return false;
  return true;
}

// Which part of the configuration a section names.
struct Section {
  // None holds until the first section header; a key met before that is an error.
  enum Kind { None, BusSection, CardSection, AxisSection } kind = None;
  int card = 0;
  int axis = -1;  // -1: all axes
};

// Splits the name at blanks; words that are absent stay empty, and a fifth word lands in rest and
// is refused. "card 1" gives a card section, "card 0 axis 2" an axis section for axis 2. The axis
// field is set for axis sections alone, so check kind before reading it.
bool ParseSection(std::string_view name, Section& section) {
  std::istringstream words{std::string(name)};
  std::string first, card_text, axis_word, axis_text, rest;
  words >> first >> card_text >> axis_word >> axis_text >> rest;
  if (first == "bus" && card_text.empty()) {
    section.kind = Section::BusSection;
    return true;
  }
  std::int64_t card = 0;
  if (first != "card" || !ParseInt(card_text, card) || card < 0 || card >= kMaxCards || !rest.empty()) return false;
  section.card = static_cast<int>(card);
  if (axis_word.empty()) {
    section.kind = Section::CardSection;
    return true;
  }
  // Starts at -1 so that "all", which skips the number parsing below, leaves the mark for all
  // axes.
  std::int64_t axis = -1;
  if (axis_word != "axis" || (axis_text != "all" && (!ParseInt(axis_text, axis) || axis < 0 || axis >= kAxesPerCard)))
    return false;
  section.kind = Section::AxisSection;
  section.axis = static_cast<int>(axis);
  return true;
}

// Holds what must last from line to line: the current section and the facts about the card list.
// It writes through a reference, so the config must outlive it.
class Parser {
 public:
  explicit Parser(BusConfig& config) : config_(config) {}

  bool Line(std::string_view line, std::string& why) {
    // The comment is cut off before anything else is looked at, so a value cannot contain # or ;.
    line = Trim(line.substr(0, line.find_first_of("#;")));
    if (line.empty()) return true;
    if (line.front() == '[') {
      // The test for the closing bracket comes first: for a lone "[" it fails, and size() - 2 is
      // not evaluated, which would wrap.
      if (line.back() != ']' || !ParseSection(Trim(line.substr(1, line.size() - 2)), section_)) {
        why = "unknown section " + std::string(line);
        return false;
      }
      // Called for its side effect: a header alone creates the card with default settings, even if
      // no keys follow.
      if (section_.kind != Section::BusSection) Card(section_.card);
      return true;
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      why = "expected key = value";
      return false;
    }
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    bool known = true;
    bool good = false;
    range_.clear();
    switch (section_.kind) {
      case Section::BusSection: good = BusKey(key, value, known); break;
      case Section::CardSection: good = CardKey(Card(section_.card), key, value, known); break;
      case Section::AxisSection: {
        CardConfig& card = Card(section_.card);
        good = true;
        // With "all" the key is applied to each axis in turn; otherwise just the matching one is
        // set.
        for (int a = 0; a < kAxesPerCard && good; ++a)
          if (section_.axis < 0 || section_.axis == a) good = AxisKey(card.axes[a], key, value, known, range_);
        break;
      }
      case Section::None:
        why = "key outside a section";
        return false;
    }
    // Handlers return false for an unknown key too, so known is checked first to give the right
    // message.
    if (!known) why = "unknown key " + std::string(key);
    else if (!good) why = "bad value for " + std::string(key) + ": " + std::string(value) + range_;
    return known && good;
  }

  // Without a cards key the list stays as the sections or the defaults left it. With cards = 3 and
  // only [card 0], two default cards are added; with cards = 2 and a [card 2], the highest index 2
  // is refused.
  bool Finish(std::string& why) {
    if (cards_set_) {
      if (highest_card_ >= card_count_) {
        why = "card " + std::to_string(highest_card_) + " lies beyond cards = " + std::to_string(card_count_);
        return false;
      }
      config_.cards.resize(static_cast<std::size_t>(card_count_));
    }
    return true;
  }

 private:
  // Grows the list as needed: [card 2] as the first section also creates cards 0 and 1 with
  // defaults. Growing may move the elements, so do not keep the reference across another call.
  CardConfig& Card(int index) {
    if (!touched_cards_) {  // the first card section replaces the default card list
      config_.cards.clear();
      touched_cards_ = true;
    }
    if (config_.cards.size() <= static_cast<std::size_t>(index)) config_.cards.resize(index + 1);
    if (index > highest_card_) highest_card_ = index;
    return config_.cards[index];
  }

  // Returning false with known still true means a bad value; known is cleared only when no key
  // matched. CardKey and AxisKey follow the same convention.
  bool BusKey(std::string_view key, std::string_view value, bool& known) {
    std::int64_t n = 0;
    if (key == "time") {
      if (value == "realtime") config_.time_mode = TimeMode::RealTime;
      else if (value == "lockstep") config_.time_mode = TimeMode::Lockstep;
      else return false;
      return true;
    }
    if (key == "speed") {
      double speed = 0;
      if (!ParseDouble(value, speed)) return false;
      if (speed < kSlowestSpeed || speed > kFastestSpeed) {
        range_ = " (from 0.001 to 1000)";
        return false;
      }
      config_.speed = speed;
      return true;
    }
    if (key == "driver_version") {
      if (!ParseInt(value, n) || n < 0 || n > 0xFFFFFFFF) return false;
      config_.driver_version = static_cast<std::uint32_t>(n);
      return true;
    }
    if (key == "interrupt_timeout_ms") {
      // At least 1 ms and at most an hour; Bus::AdvanceLocked waits this long for a card to finish
      // its step.
      if (!ParseInt(value, n) || n <= 0 || n > 3'600'000) return false;
      config_.interrupt_timeout_ms = static_cast<std::uint32_t>(n);
      return true;
    }
    if (key == "timer_tick_ns") {
      // Simulated time counts in ticks of 100 ns, so 200 is accepted and 250 is not. The longest
      // tick is one second.
      if (!ParseInt(value, n) || n <= 0 || n % 100 != 0 || n > 1'000'000'000) return false;
      config_.timer_tick_ns = static_cast<std::uint32_t>(n);
      return true;
    }
    if (key == "trace") {
      if (!ParseInt(value, n) || n < 0 || n > 10'000'000) return false;
      config_.trace_capacity = static_cast<std::uint32_t>(n);
      return true;
    }
    if (key == "cards") {
      // This is a count, so kMaxCards itself is allowed, while a card index must stay below it.
      if (!ParseInt(value, n) || n < 0 || n > kMaxCards) return false;
      card_count_ = static_cast<int>(n);
      cards_set_ = true;
      // The count replaces the default list as a section would; otherwise default entries would
      // survive the resize in Finish. Cards already set up by earlier sections are kept.
      if (!touched_cards_) {
        config_.cards.clear();
        touched_cards_ = true;
      }
      return true;
    }
    known = false;
    return false;
  }

  static bool CardKey(CardConfig& card, std::string_view key, std::string_view value, bool& known) {
    if (key == "model") {
      if (value == "4000" || value == "four-axis") card.model = CardModel::FourAxis;
      else if (value == "6000" || value == "six-axis") card.model = CardModel::SixAxis;
      else return false;
      return true;
    }
    if (key == "bridge") return ParseMapping(value, card.bridge_space);
    if (key == "chip") return ParseMapping(value, card.chip_space);
    if (key == "estop") return ParseContact(value, card.estop_contact);
    known = false;
    return false;
  }

  static bool AxisKey(AxisConfig& axis, std::string_view key, std::string_view value, bool& known,
                      std::string& range) {
    // The length settings share one path: the key picks the target, and ParseLength checks the
    // range for them all.
    std::int64_t* length = nullptr;
    if (key == "start") length = &axis.start_position;
    else if (key == "limit_plus") length = &axis.limit_plus;
    else if (key == "limit_minus") length = &axis.limit_minus;
    else if (key == "home_low") length = &axis.home_low;
    else if (key == "home_high") length = &axis.home_high;
    else if (key == "index_offset") length = &axis.index_offset;
    if (length) return ParseLength(value, *length);
    // Zero is accepted, a negative period is not.
    if (key == "index_period") return ParseLength(value, axis.index_period) && axis.index_period >= 0;
    if (key == "response") {
      if (value == "ideal") axis.response = Response::Ideal;
      else if (value == "lag") axis.response = Response::Lag;
      else if (value == "stalled") axis.response = Response::Stalled;
      else return false;
      return true;
    }
    if (key == "lag_ms") return ParseDouble(value, axis.lag_ms) && axis.lag_ms > 0;
    if (key == "servo_required") return ParseYesNo(value, axis.moves_only_with_servo);
    if (key == "limit_plus_contact") return ParseContact(value, axis.limit_plus_contact);
    if (key == "limit_minus_contact") return ParseContact(value, axis.limit_minus_contact);
    if (key == "home_contact") return ParseContact(value, axis.home_contact);
    if (key == "encoder_sign") {
      std::int64_t sign = 0;
      if (!ParseInt(value, sign) || (sign != 1 && sign != -1)) return false;
      axis.encoder_sign = static_cast<int>(sign);
      return true;
    }
    // "3/2" gives 3 over 2, and a plain "4" gives 4 over 1. Both parts must lie from 1 to
    // 1,000,000; direction is set by encoder_sign, not by a negative ratio.
    if (key == "encoder_ratio") {
      const auto slash = value.find('/');
      std::int64_t numerator = 0, denominator = 1;
      if (!ParseInt(Trim(value.substr(0, slash)), numerator)) return false;
      if (slash != std::string_view::npos && !ParseInt(Trim(value.substr(slash + 1)), denominator)) return false;
      if (numerator <= 0 || denominator <= 0 || numerator > 1'000'000 || denominator > 1'000'000) return false;
      axis.encoder_numerator = static_cast<std::int32_t>(numerator);
      axis.encoder_denominator = static_cast<std::int32_t>(denominator);
      return true;
    }
    if (key == "loop_velocity") {
      double velocity = 0;
      if (!ParseDouble(value, velocity)) return false;
      // Negative velocities are allowed, so the magnitude is compared. The message below repeats
      // the limit and must change with it.
      if (std::fabs(velocity) > kLargestLoopVelocity) {
        range = " (from -1024 to 1024 pulses per cycle per D/A code)";
        return false;
      }
      axis.loop_velocity_per_code = velocity;
      return true;
    }
    known = false;
    return false;
  }

  BusConfig& config_;
  Section section_;
  std::string range_;  // the allowed range, told with a number outside it
  // Set once the default card list has been dropped, by a card section or a cards key; cards_set_
  // tells that a count was given.
  bool touched_cards_ = false;
  bool cards_set_ = false;
  int card_count_ = 0;
  // Stays at -1 without card sections, so that even cards = 0 passes the check in Finish.
  int highest_card_ = -1;
};

}  // namespace

// Lines are counted from 1, blank ones included, to match what an editor shows. The error is
// written on failure only; one from Finish carries no line number, as it concerns the whole text.
bool ParseConfig(std::string_view text, BusConfig& config, std::string& error) {
  Parser parser(config);
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line may lack a newline. Then npos + 1 would wrap to 0 and the same text would be
    // parsed forever, so the rest is made empty instead.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    std::string why;
    if (!parser.Line(line, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  std::string why;
  if (!parser.Finish(why)) {
    error = why;
    return false;
  }
  return true;
}

bool LoadConfigFile(const std::string& path, BusConfig& config, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseConfig(text.str(), config, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace marvek_sim
