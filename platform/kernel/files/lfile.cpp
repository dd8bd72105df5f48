// The old file calls of 16-bit Windows, kept by Win32 on top of CreateFile: an HFILE is the
// file handle's id.
#include <win/files.h>

namespace {

// The HFILE's 32 bits, taken as unsigned, become the handle value.
HANDLE ToHandle(HFILE h) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(static_cast<uint32_t>(h))); }

// A failed open becomes HFILE_ERROR; any other handle keeps its value as the id.
HFILE ToHfile(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE) return HFILE_ERROR;
  return static_cast<HFILE>(reinterpret_cast<uintptr_t>(h));
}

// Bits 0x70 pick the sharing: exclusive shares nothing, deny-write lets others read, deny-read
// lets others write.
DWORD ShareOf(int mode) {
  switch (mode & 0x70) {
    case OF_SHARE_EXCLUSIVE: return 0;
    case OF_SHARE_DENY_WRITE: return FILE_SHARE_READ;
    case OF_SHARE_DENY_READ: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;  // compatibility and deny-none
  }
}

// The low two bits pick the access; OF_READ and any other value open for reading only.
DWORD AccessOf(int mode) {
  switch (mode & 3) {
    case OF_WRITE: return GENERIC_WRITE;
    case OF_READWRITE: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

}  // namespace

// Only an existing file is opened; nothing is created here.
HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite) {
  return ToHfile(CreateFileA(lpPathName, AccessOf(iReadWrite), ShareOf(iReadWrite), nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The attribute is 0 normal, 1 read-only, 2 hidden, 4 system; the handle may always write.
HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute) {
  // Other bits of the attribute are dropped, and 0 after masking becomes FILE_ATTRIBUTE_NORMAL.
  DWORD attributes = static_cast<DWORD>(iAttribute) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  // CREATE_ALWAYS empties a file that already exists.
  return ToHfile(CreateFileA(lpPathName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_ALWAYS, attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
}

LONG WINAPI _llseek(HFILE hFile, LONG lOffset, int iOrigin) {
  DWORD at = SetFilePointer(ToHandle(hFile), lOffset, nullptr, static_cast<DWORD>(iOrigin));
  // INVALID_SET_FILE_POINTER counts as failure only when the last error is set as well.
  if (at == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return HFILE_ERROR;
  return static_cast<LONG>(at);
}

LONG WINAPI _hread(HFILE hFile, LPVOID lpBuffer, LONG lBytes) {
  DWORD done = 0;
  // A negative count fails before it could turn into a huge DWORD.
  if (lBytes < 0 || !ReadFile(ToHandle(hFile), lpBuffer, static_cast<DWORD>(lBytes), &done, nullptr)) return HFILE_ERROR;
  return static_cast<LONG>(done);
}

UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes) {
  DWORD done = 0;
  // Failure comes back as HFILE_ERROR cast to UINT.
  if (!ReadFile(ToHandle(hFile), lpBuffer, uBytes, &done, nullptr)) return static_cast<UINT>(HFILE_ERROR);
  return done;
}

// Writing nothing cuts the file at the pointer, as it did under DOS.
LONG WINAPI _hwrite(HFILE hFile, LPCSTR lpBuffer, LONG lBytes) {
  if (lBytes < 0) return HFILE_ERROR;
  if (lBytes == 0) return SetEndOfFile(ToHandle(hFile)) ? 0 : HFILE_ERROR;
  DWORD done = 0;
  if (!WriteFile(ToHandle(hFile), lpBuffer, static_cast<DWORD>(lBytes), &done, nullptr)) return HFILE_ERROR;
  return static_cast<LONG>(done);
}

UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes) {
  // Counts above the largest LONG fail, so the cast to LONG stays positive; a count of 0 still
  // reaches _hwrite and cuts the file.
  if (uBytes > 0x7FFFFFFFu) return static_cast<UINT>(HFILE_ERROR);
  return static_cast<UINT>(_hwrite(hFile, lpBuffer, static_cast<LONG>(uBytes)));
}

// Returns 0 on success.
HFILE WINAPI _lclose(HFILE hFile) { return CloseHandle(ToHandle(hFile)) ? 0 : HFILE_ERROR; }
