// Opening the host file behind a file of the machine. A Windows folder holds files and
// folders only; a FIFO, device or socket found there is refused the way Windows refuses an
// object it cannot open as a file (ERROR_CANT_ACCESS_FILE), at once, where open(2) would
// wait for a FIFO's writer or reach the device.
#pragma once

#include <win/base.h>

#include <filesystem>
#include <sys/types.h>

namespace winplat {

// open(2) of `file` for a regular file or folder only: the descriptor, or -1 with *error
// set (the host error as a Windows one, or ERROR_CANT_ACCESS_FILE) and errno as open(2)
// left it (ENXIO for a refused file).
int OpenMachineFile(const std::filesystem::path& file, int flags, mode_t mode, DWORD* error);

}  // namespace winplat
