// The printer's loader file, passed through unchanged ahead of the job when it is there.
#include <cstring>

#include "stream/job_stream_records.h"

namespace {

const WCHAR kLoaderName[] = u"\\system32\\LDRV4400.bin";

}  // namespace

void SendLoaderFile(HANDLE printer) {
  WCHAR path[MAX_PATH];
  const UINT dir = GetWindowsDirectoryW(path, MAX_PATH);
  const UINT nameLength = sizeof kLoaderName / sizeof kLoaderName[0];
  // GetWindowsDirectoryW returns 0 on failure and a size above MAX_PATH when the buffer is short.
  // nameLength counts the terminator, so the joined path must fit with its zero.
  if (dir == 0 || dir + nameLength > MAX_PATH) return;
  memcpy(path + dir, kLoaderName, sizeof kLoaderName);

  HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const DWORD size = SetFilePointer(file, 0, nullptr, FILE_END);
  // The offset of the end is the file size. An empty or over-limit file is not sent, and the
  // pointer must return to 0 before reading.
  if (size != INVALID_SET_FILE_POINTER && size > 0 && size < LOADER_FILE_LIMIT &&
      SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0) {
    HLOCAL bytes = LocalAlloc(LMEM_FIXED, size);
    DWORD read = 0;
    // Only a read that returns every byte is sent on.
    if (bytes && ReadFile(file, bytes, size, &read, nullptr) && read == size) WriteAll(printer, bytes, size);
    if (bytes) LocalFree(bytes);
  }
  CloseHandle(file);
}
