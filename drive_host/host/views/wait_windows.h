#pragma once
// Which windows take input while the tuning host waits on the drive: those
// marked with kWaitWindowProperty (the busy dialogs, the capture's wait, the
// sensor monitor whose Stop ends its poll), and a modal window the wait
// itself opened (a message box or a file dialog shown inside it). Input for
// every other window is dropped.
class QWidget;

namespace drivara2 {

void MarkAsWaitWindow(QWidget& window);
// Tells the input gate the program's windows; the program and its window
// tests call it once.
void InstallWaitWindowRule();

}  // namespace drivara2
