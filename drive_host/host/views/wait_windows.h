#pragma once
// Which windows take input while the tuning host waits on the drive: those
// marked with kWaitWindowProperty (the busy dialogs, the capture's wait, the
// sensor monitor whose Stop ends its poll). Everything else waits until the
// exchange is over.
class QWidget;

namespace drivara2 {

void MarkAsWaitWindow(QWidget& window);
// Gives the input gate its rule; the program and its window tests call it
// once.
void InstallWaitWindowRule();

}  // namespace drivara2
