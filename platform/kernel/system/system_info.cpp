// Version, memory status, Windows folders, computer and user names, system metrics: all
// from the machine.
#include "system_info_text.h"

#include <win/strings.h>
#include <win/system.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>

#include <algorithm>

using winplat::Machine;

namespace {

// Windows 95/98/Me carry the version in the high word of the build number.
DWORD BuildNumber() {
  const auto& m = Machine();
  if (m.IsNT()) return m.buildNumber;
  // For example, version 4.10 with build 2222 gives 0x040A08AE.
  return (m.majorVersion << 24) | (m.minorVersion << 16) | (m.buildNumber & 0xFFFF);
}

// The extended record arrived with NT 4.0 Service Pack 6; Windows 95/98/Me refuse it.
bool TakesExtendedRecord() {
  const auto& m = Machine();
  return m.IsNT() && (m.majorVersion >= 5 || m.servicePackMajor >= 6);
}

// Shared by the A and W calls; writeCsd fills szCSDVersion in the right character type.
template <class Info, class InfoEx, class CsdWriter>
BOOL FillVersion(Info* info, CsdWriter writeCsd) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  // The caller declares the record's size. The basic size always works, the extended size works
  // only where TakesExtendedRecord allows it, and any other size fails with
  // ERROR_INSUFFICIENT_BUFFER, so an extended size is refused on Windows 98.
  bool extended = size == sizeof(InfoEx) && TakesExtendedRecord();
  if (size != sizeof(Info) && !extended) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const auto& m = Machine();
  info->dwMajorVersion = m.majorVersion;
  info->dwMinorVersion = m.minorVersion;
  info->dwBuildNumber = BuildNumber();
  info->dwPlatformId = m.platformId;
  writeCsd(info->szCSDVersion);
  if (extended) {
    // The extended record begins with the basic one, so the same pointer is reused to set the
    // extra fields.
    auto* ex = reinterpret_cast<InfoEx*>(info);
    ex->wServicePackMajor = m.servicePackMajor;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0;
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

constexpr uint64_t kTotalVirtual = 0x7FFE0000;  // a 32-bit process's user space
// A fixed amount reported as in use, so the available virtual space is always 0x7BFE0000 bytes.
constexpr uint64_t kUsedVirtual = 0x04000000;

}  // namespace

DWORD WINAPI GetVersion(void) {
  const auto& m = Machine();
  // The low byte holds the major version and the next byte the minor, so version 5.1 gives 0x0105.
  DWORD low = (m.majorVersion & 0xFF) | ((m.minorVersion & 0xFF) << 8);
  // NT puts the build number in bits 16 to 30 and leaves the top bit clear; Windows 95/98/Me set
  // the top two bits and leave the build out.
  if (m.IsNT()) return low | ((m.buildNumber & 0x7FFF) << 16);
  return low | 0xC0000000u;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
  return FillVersion<OSVERSIONINFOA, OSVERSIONINFOEXA>(lpVersionInformation, [](CHAR* csd) {
    // The text is cut to 127 characters after conversion, and the 128-character field is zeroed
    // first, so a terminator always follows the text.
    std::string text = winplat::WideToAnsi(Machine().csdVersion).substr(0, 127);
    std::memset(csd, 0, 128);
    std::memcpy(csd, text.data(), text.size());
  });
}

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  return FillVersion<OSVERSIONINFOW, OSVERSIONINFOEXW>(lpVersionInformation, [](WCHAR* csd) {
    // The text is cut to 127 characters and the field is zero-filled, so it always ends in a
    // terminator.
    std::u16string text = Machine().csdVersion.substr(0, 127);
    std::fill(csd, csd + 128, u'\0');
    std::copy(text.begin(), text.end(), csd);
  });
}

namespace {

struct MemoryFigures {
  uint64_t totalPhys, availPhys, totalPage, availPage;
  DWORD load;
};

// A steady, plausible picture: a quarter of everything in use.
MemoryFigures Figures() {
  // With 64 MB of memory, 48 MB is available, the page file is 128 MB with 96 MB free, and the
  // load comes out as 100 - 48*100/64 = 25.
  uint64_t total = Machine().physicalMemory;
  MemoryFigures f;
  f.totalPhys = total;
  f.availPhys = total / 4 * 3;
  f.totalPage = total * 2;
  f.availPage = total / 2 * 3;
  // A zero total gives a load of 0 instead of dividing by zero.
  f.load = total ? static_cast<DWORD>(100 - f.availPhys * 100 / total) : 0;
  return f;
}

}  // namespace

void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
  if (!lpBuffer) return;
  // The old record holds 32-bit figures for the program's sake: larger values saturate.
  auto cap = [](uint64_t v) { return static_cast<SIZE_T>(std::min<uint64_t>(v, 0xFFFFFFFFu)); };
  MemoryFigures f = Figures();
  // dwLength is filled in by this call, whereas the Ex form requires the caller to set it.
  lpBuffer->dwLength = sizeof(MEMORYSTATUS);
  lpBuffer->dwMemoryLoad = f.load;
  lpBuffer->dwTotalPhys = cap(f.totalPhys);
  lpBuffer->dwAvailPhys = cap(f.availPhys);
  lpBuffer->dwTotalPageFile = cap(f.totalPage);
  lpBuffer->dwAvailPageFile = cap(f.availPage);
  lpBuffer->dwTotalVirtual = kTotalVirtual;
  lpBuffer->dwAvailVirtual = kTotalVirtual - kUsedVirtual;
}

BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer) {
  // The caller must set dwLength to the size of the record; any other value fails with
  // ERROR_INVALID_PARAMETER.
  if (!lpBuffer || lpBuffer->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MemoryFigures f = Figures();
  lpBuffer->dwMemoryLoad = f.load;
  lpBuffer->ullTotalPhys = f.totalPhys;
  lpBuffer->ullAvailPhys = f.availPhys;
  lpBuffer->ullTotalPageFile = f.totalPage;
  lpBuffer->ullAvailPageFile = f.availPage;
  lpBuffer->ullTotalVirtual = kTotalVirtual;
  lpBuffer->ullAvailVirtual = kTotalVirtual - kUsedVirtual;
  lpBuffer->ullAvailExtendedVirtual = 0;
  return TRUE;
}

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return winplat::DeliverFolderStyle(winplat::WideToAnsi(Machine().windowsDir), lpBuffer, uSize);
}
UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return winplat::DeliverFolderStyle(Machine().windowsDir, lpBuffer, uSize);
}
UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return winplat::DeliverFolderStyle(winplat::WideToAnsi(Machine().systemDir), lpBuffer, uSize);
}
UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return winplat::DeliverFolderStyle(Machine().systemDir, lpBuffer, uSize);
}

namespace {

// GetComputerName: *size becomes the length without the terminator, or the size needed
// with it (ERROR_BUFFER_OVERFLOW).
template <class C>
BOOL DeliverComputerName(const std::basic_string<C>& name, C* buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The terminator needs room, so a size equal to the name's length is too small: 'PC1' needs
  // *size of at least 4, and on failure *size becomes 4.
  if (!buffer || *size <= name.size()) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

// GetUserName counts the terminator both ways (ERROR_INSUFFICIENT_BUFFER when short).
template <class C>
BOOL DeliverUserName(const std::basic_string<C>& name, C* buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD needed = static_cast<DWORD>(name.size() + 1);
  // Here the terminator counts both ways: 'user' needs 5, and 5 is reported whether the buffer was
  // too short or large enough.
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *size = needed;
  return TRUE;
}

}  // namespace

BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  return DeliverComputerName(winplat::WideToAnsi(Machine().computerName), lpBuffer, nSize);
}
BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  return DeliverComputerName(Machine().computerName, lpBuffer, nSize);
}
BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  return DeliverUserName(winplat::WideToAnsi(Machine().userName), lpBuffer, pcbBuffer);
}
BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  return DeliverUserName(Machine().userName, lpBuffer, pcbBuffer);
}

int WINAPI GetSystemMetrics(int nIndex) {
  const auto& m = Machine();
  // Fixed sizes for the caption, the taskbar and the window frame, which the derived metrics below
  // build on.
  constexpr int kCaption = 19, kTaskbar = 30, kFrame = 4;
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
      return m.screenWidth;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return m.screenHeight;
    case SM_CYFULLSCREEN:
      // Full-screen height leaves out the taskbar and one caption, so a 480-pixel screen gives
      // 431.
      return m.screenHeight - kTaskbar - kCaption;
    case SM_CXMAXIMIZED:
      // A maximised window overhangs each side by one frame, so a width of 640 gives 648.
      return m.screenWidth + 2 * kFrame;
    case SM_CYMAXIMIZED:
      // A height of 480 gives 480 - 30 + 8 = 458.
      return m.screenHeight - kTaskbar + 2 * kFrame;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
    case SM_CXSIZE:
    case SM_CYSIZE:
      return kCaption;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_MOUSEPRESENT:
    case SM_NETWORK:
    case SM_CMONITORS:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return kFrame;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_DBCSENABLED:
      // Reported as enabled when the ANSI code page treats 0x81 as a lead byte.
      return winplat::IsLeadByte(CP_ACP, 0x81) ? 1 : 0;
    default:
      return 0;  // SM_SWAPBUTTON, SM_CLEANBOOT, SM_REMOTESESSION and unknown indexes
  }
}
