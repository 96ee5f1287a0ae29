// The record layouts are fixed at compile time by the static assertions of the
// public header; this file compiles it as C++ and adds the internal records.
#include "QMXLPCI_50.h"
#include "records.h"

#include <gtest/gtest.h>

TEST(RecordLayout, PublicHeaderCompilesAsCpp) { SUCCEED(); }
