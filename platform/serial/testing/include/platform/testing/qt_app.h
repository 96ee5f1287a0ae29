#pragma once
// Test support: the one QCoreApplication of a test program, created on first use.
namespace platform::testing {
void EnsureQtApplication();
}
