// The monitor on its own thread behind a published pseudo-terminal, spoken to
// through the timed port as the terminal program does.
#include <gtest/gtest.h>

#include "dsp_monitor_sim/monitor_thread.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"
#include "platform/timed_serial_port.h"

namespace dsp_monitor_sim {
namespace {

TEST(MonitorOnPty, PublishedAsComTwoAndAnswersThroughTheTimedPort) {
  platform::testing::EnsureQtApplication();
  platform::testing::TempComDir dir;
  kerv_sim::PtyOptions options;
  options.port = 2;
  MonitorThread monitor(options);
  ASSERT_TRUE(monitor.ok()) << monitor.error();
  EXPECT_EQ(monitor.port(), 2);

  platform::TimedSerialPort port;
  ASSERT_FALSE(port.Open(2).failed());
  port.SetTimeouts({0, 0, 2000, 100, 100});
  ASSERT_TRUE(port.Write("EF 3\r", 5).complete);
  std::string got;
  char c = 0;
  while (got.find('>') == std::string::npos && port.Read(&c, 1) == 1) got += c;
  EXPECT_EQ(got, "EF 3\r\n>");
  monitor.Run([](DspMonitorEngine& e) {
    ASSERT_EQ(e.Lines().size(), 1u);
    EXPECT_EQ(e.Lines()[0].text, "EF 3");
    EXPECT_EQ(e.ErasedLength(), 3u);
  });
}

}  // namespace
}  // namespace dsp_monitor_sim
