#pragma once

#include <sys/vfs.h>

namespace platform::detail {

// Kernel file systems (/proc, /sys and the like) whose files call themselves
// regular but are made up as they are read: their size says nothing, a read
// may wait or never end, some act when opened (/proc/kmsg), and what is
// written to one is an order to the kernel, never a file's new contents.
bool IsKernelFileSystem(const struct statfs& fs);

}  // namespace platform::detail
