#pragma once
// Test support: a drive link to the simulated drive on the lockstep link,
// whose command timer ticks on the drive's virtual clock.
#include <gtest/gtest.h>

#include <memory>

#include "drive_link/drive_link.h"
#include "kerv_sim/lockstep_link.h"
#include "platform/testing/qt_app.h"

namespace drivara2::testing {

class LinkOnLockstep : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::EnsureQtApplication();
    ASSERT_FALSE(sim.Port().Open().failed());
    link = std::make_unique<DriveLink>(sim.Port(), sim.MakeTickSource());
  }
  kerv_sim::LockstepDriveLink sim;  // outlives the link and its tick sources
  std::unique_ptr<DriveLink> link;
};

}  // namespace drivara2::testing
