#pragma once
// Test support: the one QCoreApplication of a test program, created on first
// use. A test program with windows makes its QApplication before (see
// platform/ui/testing/test_app.h); this then keeps it.
namespace platform::testing {
void EnsureQtApplication();
}
