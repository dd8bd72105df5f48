// WNetAddConnection2 and the Windows 95/98 NetShareAdd, against the machine's network tables.
#include "network_table.h"

#include <win/files.h>
#include <win/spooler.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <cstring>

namespace winplat::network {
namespace {

using network_testing::Connection;

// Cuts at the backslash after the server, searching from 2 to skip the leading pair: \\SRV\docs
// gives \\SRV, and \\SRV alone is returned whole.
std::u16string ServerOf(std::u16string_view remote) {
  size_t end = remote.find(u'\\', 2);
  return std::u16string(remote.substr(0, end));
}

// "LPT1".."LPT9" (with or without the colon) for printers, "A:".."Z:" for disks.
bool ValidLocalName(std::u16string_view local, DWORD type) {
  // Drops a trailing colon except from the two-character drive form, so LPT1: is checked as LPT1
  // while E: stays.
  if (!local.empty() && local.back() == u':' && local.size() != 2) local.remove_suffix(1);
  if (local.size() == 2 && local[1] == u':') {
    char16_t d = UpcaseChar(local[0]);
    return d >= u'A' && d <= u'Z' && type != RESOURCETYPE_PRINT;
  }
  return local.size() == 4 && EqualsNoCase(local.substr(0, 3), u"LPT") && local[3] >= u'1' && local[3] <= u'9' &&
         type != RESOURCETYPE_DISK;
}

// Same colon rule as ValidLocalName plus uppercasing, so lpt1: and LPT1 both become LPT1.
std::u16string NormalLocal(std::u16string_view local) {
  std::u16string n = Upcase(local);
  if (!n.empty() && n.back() == u':' && n.size() != 2) n.pop_back();
  return n;
}

// The checks run in a fixed order that decides which error wins: type, form of the remote name,
// existence of the share, type match, local name, password, then an existing deviceless
// connection.
DWORD AddConnection(const std::u16string* local, const std::u16string* remote, DWORD type,
                    const std::u16string* password, const std::u16string* user, DWORD flags) {
  if (type != RESOURCETYPE_ANY && type != RESOURCETYPE_DISK && type != RESOURCETYPE_PRINT) return ERROR_BAD_DEV_TYPE;
  if (!remote || remote->size() < 3 || (*remote)[0] != u'\\' || (*remote)[1] != u'\\') return ERROR_BAD_NET_NAME;
  std::u16string localName = local ? NormalLocal(*local) : std::u16string();
  DWORD result = ERROR_SUCCESS;
  // The lambda sets result on each rejection and returns true only after appending a connection.
  Update([&](Tables& t) {
    const network_testing::Resource* found = nullptr;
    bool serverKnown = false;
    for (auto& r : t.resources) {
      if (EqualsNoCase(ServerOf(r.remoteName), ServerOf(*remote))) serverKnown = true;
      if (EqualsNoCase(r.remoteName, *remote)) found = &r;
    }
    if (!found) {
      // A known server without that share is a bad name; an unknown server is a bad path.
      result = serverKnown ? ERROR_BAD_NET_NAME : ERROR_BAD_NETPATH;
      return false;
    }
    if (type != RESOURCETYPE_ANY && type != found->type) {
      result = ERROR_BAD_DEV_TYPE;
      return false;
    }
    if (!localName.empty()) {
      // Checked against the share's own type, since RESOURCETYPE_ANY passes the earlier check.
      if (!ValidLocalName(localName, found->type)) {
        result = ERROR_BAD_DEVICE;
        return false;
      }
      for (auto& c : t.connections) {
        if (EqualsNoCase(c.localName, localName)) {
          result = ERROR_ALREADY_ASSIGNED;
          return false;
        }
      }
    }
    // A share with no password needs none; with a wrong or absent one, only the interactive or
    // prompt flags reach the table's prompt answers, and a declined prompt gives ERROR_CANCELLED.
    if (!found->password.empty() && !(password && *password == found->password)) {
      if (!(flags & (CONNECT_INTERACTIVE | CONNECT_PROMPT))) {
        result = ERROR_INVALID_PASSWORD;
        return false;
      }
      if (!t.promptAnswers) {
        result = ERROR_CANCELLED;
        return false;
      }
      if (t.promptPassword != found->password) {
        result = ERROR_INVALID_PASSWORD;
        return false;
      }
    }
    // A second deviceless connection to the same share succeeds without adding a duplicate.
    for (auto& c : t.connections)
      if (c.localName.empty() && localName.empty() && EqualsNoCase(c.remoteName, *remote)) return false;
    Connection c;
    c.localName = localName;
    c.remoteName = found->remoteName;
    c.type = found->type;
    c.userName = user ? *user : Machine().userName;
    // Only a connection with a local name can be remembered in the profile.
    c.remembered = (flags & CONNECT_UPDATE_PROFILE) && !localName.empty();
    t.connections.push_back(c);
    return true;
  });
  return result;
}

// Removes every connection whose local name matches the normalized name or whose remote name
// matches it as given; ERROR_NOT_CONNECTED when none matched.
DWORD CancelConnection(const std::u16string* name) {
  if (!name || name->empty()) return ERROR_NOT_CONNECTED;
  std::u16string local = NormalLocal(*name);
  DWORD result = ERROR_NOT_CONNECTED;
  Update([&](Tables& t) {
    size_t before = t.connections.size();
    std::erase_if(t.connections, [&](const Connection& c) {
      return (!c.localName.empty() && EqualsNoCase(c.localName, local)) || EqualsNoCase(c.remoteName, *name);
    });
    if (t.connections.size() == before) return false;
    result = ERROR_SUCCESS;
    return true;
  });
  return result;
}

// A text field of a record: terminated within its size.
bool FieldText(const char* field, size_t size, std::string* out) {
  // A field filling its whole size with no NUL is refused.
  const void* end = std::memchr(field, 0, size);
  if (!end) return false;
  out->assign(field, static_cast<const char*>(end));
  return true;
}

// A text the record points to; refused without a terminator within MAX_PATH.
bool PointedText(const char* text, std::string* out) {
  if (!text) return false;
  size_t n = strnlen(text, MAX_PATH);
  // A text of MAX_PATH characters or more is refused.
  if (n == MAX_PATH) return false;
  out->assign(text, n);
  return true;
}

bool PrinterExists(const std::string& name) {
  HANDLE printer = nullptr;
  // Copied because OpenPrinterA takes a writable name.
  std::string copy = name;
  if (!OpenPrinterA(copy.data(), &printer, nullptr)) return false;
  ClosePrinter(printer);
  return true;
}

bool FolderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Only on 95/98/Me; a null or empty server means this machine, and any other must name it, with or
// without leading backslashes. Only level 50 is accepted.
UINT ShareAdd(const char* server, short level, const char* buffer, unsigned short size) {
  const auto& m = Machine();
  if (m.IsNT()) return ERROR_NOT_SUPPORTED;
  if (server && *server) {
    std::u16string name = AnsiToWide(server);
    std::u16string_view bare(name);
    while (!bare.empty() && bare.front() == u'\\') bare.remove_prefix(1);
    if (!EqualsNoCase(bare, m.computerName)) return ERROR_BAD_NETPATH;
  }
  if (level != 50) return ERROR_INVALID_LEVEL;
  if (!buffer || size < sizeof(share_info_50)) return ERROR_INVALID_PARAMETER;
  share_info_50 info;
  std::memcpy(&info, buffer, sizeof info);
  std::string netName, rw, ro, path, remark;
  // Rejects an empty name or one with a forbidden character, unterminated password fields, a type
  // other than folder or print queue, flags granting no access, and an empty or unterminated path
  // or remark; a null remark is allowed.
  if (!FieldText(info.shi50_netname, sizeof info.shi50_netname, &netName) || netName.empty() ||
      netName.find_first_of(" \\/:*?\"<>|,;=+[]") != std::string::npos ||
      !FieldText(info.shi50_rw_password, sizeof info.shi50_rw_password, &rw) ||
      !FieldText(info.shi50_ro_password, sizeof info.shi50_ro_password, &ro) ||
      (info.shi50_type != STYPE_DISKTREE && info.shi50_type != STYPE_PRINTQ) ||
      (info.shi50_flags & SHI50F_ACCESSMASK) == 0 || !PointedText(info.shi50_path, &path) || path.empty() ||
      (info.shi50_remark && !PointedText(info.shi50_remark, &remark)))
    return ERROR_INVALID_PARAMETER;
  std::u16string wideName = AnsiToWide(netName);
  // Checked here and again inside Update, since the share may be added in between.
  for (auto& share : Read().shares)
    if (EqualsNoCase(share.netName, wideName)) return NERR_DuplicateShare;
  // Print queues must open as printers, other shares must name an existing folder.
  bool exists = info.shi50_type == STYPE_PRINTQ ? PrinterExists(path) : FolderExists(path);
  if (!exists) return NERR_UnknownDevDir;
  UINT result = NERR_Success;
  Update([&](Tables& t) {
    for (auto& share : t.shares) {
      if (EqualsNoCase(share.netName, wideName)) {
        result = NERR_DuplicateShare;  // added by another process meanwhile
        return false;
      }
    }
    t.shares.push_back({wideName, info.shi50_type, info.shi50_flags, AnsiToWide(path), AnsiToWide(remark),
                        AnsiToWide(rw), AnsiToWide(ro)});
    return true;
  });
  return result;
}

// Null stays nullopt, which Ptr turns back into a null pointer.
std::optional<std::u16string> OptA(LPCSTR s) {
  if (!s) return std::nullopt;
  return AnsiToWide(s);
}
std::optional<std::u16string> OptW(LPCWSTR s) {
  if (!s) return std::nullopt;
  return std::u16string(WideView(s));
}
const std::u16string* Ptr(const std::optional<std::u16string>& s) { return s ? &*s : nullptr; }

}  // namespace
}  // namespace winplat::network

using namespace winplat::network;

extern "C" {

// The result is both returned and set as the last error; a null resource returns
// ERROR_INVALID_PARAMETER without setting it.
DWORD WINAPI WNetAddConnection2A(LPNETRESOURCEA lpNetResource, LPCSTR lpPassword, LPCSTR lpUserName, DWORD dwFlags) {
  if (!lpNetResource) return ERROR_INVALID_PARAMETER;
  auto local = OptA(lpNetResource->lpLocalName), remote = OptA(lpNetResource->lpRemoteName),
       password = OptA(lpPassword), user = OptA(lpUserName);
  DWORD rc = AddConnection(Ptr(local), Ptr(remote), lpNetResource->dwType, Ptr(password), Ptr(user), dwFlags);
  SetLastError(rc);
  return rc;
}

DWORD WINAPI WNetAddConnection2W(LPNETRESOURCEW lpNetResource, LPCWSTR lpPassword, LPCWSTR lpUserName,
                                 DWORD dwFlags) {
  if (!lpNetResource) return ERROR_INVALID_PARAMETER;
  auto local = OptW(lpNetResource->lpLocalName), remote = OptW(lpNetResource->lpRemoteName),
       password = OptW(lpPassword), user = OptW(lpUserName);
  DWORD rc = AddConnection(Ptr(local), Ptr(remote), lpNetResource->dwType, Ptr(password), Ptr(user), dwFlags);
  SetLastError(rc);
  return rc;
}

// The last two arguments are ignored.
DWORD WINAPI WNetCancelConnection2A(LPCSTR lpName, DWORD, BOOL) {
  auto name = OptA(lpName);
  DWORD rc = CancelConnection(Ptr(name));
  SetLastError(rc);
  return rc;
}

DWORD WINAPI WNetCancelConnection2W(LPCWSTR lpName, DWORD, BOOL) {
  auto name = OptW(lpName);
  DWORD rc = CancelConnection(Ptr(name));
  SetLastError(rc);
  return rc;
}

// Forwards unchanged; the result is not set as the last error.
UINT WINAPI NetShareAdd(const char* pszServer, short sLevel, const char* pbBuffer, unsigned short cbBuffer) {
  return ShareAdd(pszServer, sLevel, pbBuffer, cbBuffer);
}

}  // extern "C"
