#include <winplat/files/host_files.h>
#include <winplat/files/host_open.h>

#include <win/error.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winplat {
namespace {

bool MachineFileType(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

int Refuse(DWORD* error) {
  *error = ERROR_CANT_ACCESS_FILE;
  errno = ENXIO;
  return -1;
}

}  // namespace

int OpenMachineFile(const std::filesystem::path& file, int flags, mode_t mode, DWORD* error) {
  // Looked at before opening, so that a device is never opened; the open itself does not
  // wait, and what it opened is looked at again, in case the name changed in between.
  struct stat st {};
  if (stat(file.c_str(), &st) == 0 && !MachineFileType(st.st_mode)) return Refuse(error);
  int fd = open(file.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) {
    int err = errno;
    *error = ErrnoToWin(err);
    return -1;
  }
  if (fstat(fd, &st) != 0 || !MachineFileType(st.st_mode)) {
    close(fd);
    return Refuse(error);
  }
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace winplat
