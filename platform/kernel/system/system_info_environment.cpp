// The Windows environment variables a machine of its version has, and their expansion.
#include "system_info_text.h"

#include <win/system.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <utility>
#include <vector>

namespace {

using Variables = std::vector<std::pair<std::u16string, std::u16string>>;

// Builds the list afresh on every call from winplat::Machine(). The drive is the first two
// characters of windowsDir, so "C:\WINDOWS" gives "C:" and a TEMP of "C:\WINDOWS\Temp".
Variables MachineVariables() {
  const auto& m = winplat::Machine();
  const std::u16string& win = m.windowsDir;
  const std::u16string& sys = m.systemDir;
  std::u16string drive = win.substr(0, 2);
  std::u16string temp = win + u"\\Temp";
  Variables v = {{u"windir", win}, {u"TEMP", temp}, {u"TMP", temp}};
  // Machines that are not NT get only seven variables and return here. For example, PATH becomes
  // "C:\WINDOWS;C:\WINDOWS\COMMAND" and none of the NT names exist.
  if (!m.IsNT()) {
    v.insert(v.end(), {{u"winbootdir", win},
                       {u"COMSPEC", win + u"\\COMMAND.COM"},
                       {u"PATH", win + u";" + win + u"\\COMMAND"},
                       {u"PROMPT", u"$p$g"}});
    return v;
  }
  // Vista is recognised by the os string, while NT 4 is recognised by a major version below 5.
  bool vista = m.os == "vista";
  bool nt4 = m.majorVersion < 5;
  // Vista puts profiles under drive\Users and other versions under drive\Documents and Settings.
  // The user's profile appends userName to that folder.
  std::u16string profiles = drive + (vista ? u"\\Users" : u"\\Documents and Settings");
  std::u16string profile = profiles + u"\\" + m.userName;
  v.insert(v.end(), {{u"SystemRoot", win},
                     {u"SystemDrive", drive},
                     {u"ComSpec", sys + u"\\cmd.exe"},
                     {u"Path", sys + u";" + win + u";" + sys + u"\\Wbem"},
                     {u"PATHEXT", u".COM;.EXE;.BAT;.CMD"},
                     {u"OS", u"Windows_NT"},
                     {u"COMPUTERNAME", m.computerName},
                     {u"USERNAME", m.userName},
                     {u"USERDOMAIN", m.computerName},
                     {u"USERPROFILE", profile},
                     {u"HOMEDRIVE", drive},
                     {u"HOMEPATH", profile.substr(2)},
                     {u"PROCESSOR_ARCHITECTURE", u"x86"},
                     {u"NUMBER_OF_PROCESSORS", u"1"}});
  // The program-files and shared-profile variables arrived with Windows 2000.
  if (!nt4) {
    v.insert(v.end(), {{u"ProgramFiles", drive + u"\\Program Files"},
                       {u"CommonProgramFiles", drive + u"\\Program Files\\Common Files"},
                       {u"ALLUSERSPROFILE", vista ? drive + u"\\ProgramData" : profiles + u"\\All Users"},
                       {u"APPDATA", profile + (vista ? u"\\AppData\\Roaming" : u"\\Application Data")}});
  }
  return v;
}

// Does a linear, case-insensitive search, so "PATH" also finds the NT "Path". It returns a pointer
// into vars, which stays valid only as long as vars does.
const std::u16string* Find(const Variables& vars, std::u16string_view name) {
  for (const auto& [key, value] : vars)
    if (winplat::EqualsNoCase(key, name)) return &value;
  return nullptr;
}

// A reference to an unknown variable stays as written; its closing '%' may open the next.
std::u16string Expand(std::u16string_view src) {
  Variables vars = MachineVariables();
  std::u16string out;
  size_t i = 0;
  while (i < src.size()) {
    // A closing '%' is searched for only when the current character is a '%'.
    size_t close = src[i] == u'%' ? src.find(u'%', i + 1) : std::u16string_view::npos;
    // An empty name, as in "%%", is never looked up.
    const std::u16string* value = close != std::u16string_view::npos && close > i + 1
                                      ? Find(vars, src.substr(i + 1, close - i - 1))
                                      : nullptr;
    if (value) {
      out += *value;
      i = close + 1;
    } else if (close != std::u16string_view::npos) {
      out += src.substr(i, close - i);
      i = close;
    } else {
      // When no closing '%' remains, the rest of the text is copied unchanged.
      out += src.substr(i);
      break;
    }
  }
  return out;
}

// ExpandEnvironmentStrings counts the terminator on success and on a short buffer alike.
template <class C>
DWORD DeliverExpanded(const std::basic_string<C>& text, C* buffer, DWORD size) {
  // A buffer that is null or too small is left untouched. For example, "C:\WINDOWS" needs 11
  // characters whatever the outcome.
  DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (buffer && size >= needed) std::copy(text.c_str(), text.c_str() + needed, buffer);
  return needed;
}

// Both GetEnvironmentVariable forms return 0 with this error, for a null name as well as for an
// unknown one.
DWORD NotFound() {
  SetLastError(ERROR_ENVVAR_NOT_FOUND);
  return 0;
}

}  // namespace

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  if (!lpName) return NotFound();
  auto vars = MachineVariables();
  const std::u16string* value = Find(vars, winplat::WideView(lpName));
  if (!value) return NotFound();
  // Using the folder protocol, "C:\WINDOWS" copied into 11 characters returns 10, while a
  // 10-character buffer gets 11 back.
  return winplat::DeliverFolderStyle(*value, lpBuffer, nSize);
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
  if (!lpName) return NotFound();
  auto vars = MachineVariables();
  const std::u16string* value = Find(vars, winplat::AnsiToWide(lpName));
  if (!value) return NotFound();
  // The name and the value pass through the ANSI code page, so the counts are in bytes of that
  // encoding. A two-byte 936 character therefore counts as 2.
  return winplat::DeliverFolderStyle(winplat::WideToAnsi(*value), lpBuffer, nSize);
}

DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
  if (!lpSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // lpDst may be null; the call then only reports the size needed.
  return DeliverExpanded(Expand(winplat::WideView(lpSrc)), lpDst, nSize);
}

DWORD WINAPI ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
  if (!lpSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The count is taken after re-encoding to ANSI, so it is in bytes rather than in UTF-16 units.
  return DeliverExpanded(winplat::WideToAnsi(Expand(winplat::AnsiToWide(lpSrc))), lpDst, nSize);
}
