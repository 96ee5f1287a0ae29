#pragma once
// Load File's look at a text before any of it goes to the drive: a table
// record (a tag line such as "TOA 11 ", as Save writes it, then that many
// values) must hold every value its tag line declares. A record cut short
// would hand the drive a table header without its values, the next header
// taken for values. Lines outside records are not looked at.
#include <string>
#include <string_view>

#include "halvesto/collection_inputs.h"

namespace halvesto {

// The most values a record holds: the N+1 points of the longest run.
inline constexpr int kMostRecordValues = kMostSteps + 1;

// Empty when the text may be sent; otherwise what is wrong, naming the tag
// line by its number (lines end with LF; CR LF counts once): "line 5: ...".
// No count is trusted: one that is no whole number from 1 to
// kMostRecordValues is itself a fault.
std::string TableRecordFault(std::string_view text);

}  // namespace halvesto
