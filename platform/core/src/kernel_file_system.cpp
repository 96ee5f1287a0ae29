/*
 * Tells kernel file systems by the magic number in a filled statfs; a type that is not listed,
 * tmpfs for one, counts as ordinary.
 */
#include "kernel_file_system.h"

#include <linux/magic.h>

namespace platform::detail {

bool IsKernelFileSystem(const struct statfs& fs) {
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace platform::detail
