// SetupCopyOEMInf: a driver INF registered as the first free oemN.inf of the INF folder.
#include <win/setupapi.h>
#include <win/files.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include "link_format.h"

#include <cstring>
#include <set>

namespace winplat::shell {
namespace {

std::u16string InfFolder() { return Machine().windowsDir + u"\\inf"; }

// "oem" digits ".inf", any case: the number, else -1.
long OemNumber(std::u16string_view leaf) {
  if (leaf.size() < 8 || !EqualsNoCase(leaf.substr(0, 3), u"oem") ||
      !EqualsNoCase(leaf.substr(leaf.size() - 4), u".inf"))
    return -1;
  std::u16string_view digits = leaf.substr(3, leaf.size() - 7);
  if (digits.size() > 6) return -1;
  long n = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c - u'0');
  }
  return n;
}

// An INF has a [Version] section; anything else is refused rather than registered.
bool LooksLikeInf(const std::string& bytes) {
  std::string upper;
  upper.reserve(bytes.size());
  for (char c : bytes) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t pos = 0;
  while ((pos = upper.find("[VERSION]", pos)) != std::string::npos) {
    size_t lineStart = upper.rfind('\n', pos);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    if (upper.find_first_not_of(" \t", lineStart) == pos) return true;
    pos += 9;
  }
  return false;
}

struct Existing {
  std::set<long> numbers;
  std::u16string match;  // the oemN.inf whose bytes equal the source, if any
};

Existing ScanInfFolder(const std::u16string& folder, const std::string& source) {
  Existing found;
  auto resolved = ResolveWinPath(folder);
  if (!resolved || !resolved->exists) return found;
  std::error_code ec;
  std::vector<std::pair<long, std::u16string>> copies;
  for (auto& entry : std::filesystem::directory_iterator(resolved->host, ec)) {
    std::u16string leaf = FromUtf8(entry.path().filename().string());
    long n = OemNumber(leaf);
    if (n < 0) continue;
    found.numbers.insert(n);
    copies.emplace_back(n, leaf);
  }
  std::sort(copies.begin(), copies.end());
  for (auto& [n, leaf] : copies) {
    std::string bytes;
    if (ReadWholeFile(folder + u"\\" + leaf, &bytes) && bytes == source) {
      found.match = u"oem" + FromUtf8(std::to_string(n)) + u".inf";
      break;
    }
  }
  return found;
}

// Our precompiled form holds only where the INF came from, which is all we keep of it.
bool WritePnf(const std::u16string& infPath, const std::u16string& sourceLocation) {
  std::u16string pnf = infPath.substr(0, infPath.size() - 4) + u".PNF";
  std::string text = "RVPNF 1\nSourcePath=" + ToUtf8(sourceLocation) + "\n";
  return WriteWholeFile(pnf, text);
}

template <class Char>
BOOL CopyOemInf(const std::u16string* source, const std::u16string* mediaLocation, DWORD mediaType, DWORD style,
                Char* dest, DWORD destSize, PDWORD required, Char** component) {
  if (!source || source->empty() || mediaType > SPOST_URL ||
      (style & (SP_COPY_NOOVERWRITE | SP_COPY_REPLACEONLY)) == (SP_COPY_NOOVERWRITE | SP_COPY_REPLACEONLY) ||
      (destSize > 0 && !dest)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Machine().isAdmin) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto full = FullWinPath(*source);
  if (!full) return FALSE;
  std::string bytes;
  if (!ReadWholeFile(*full, &bytes)) return FALSE;
  if (!LooksLikeInf(bytes)) {
    SetLastError(ERROR_WRONG_INF_STYLE);
    return FALSE;
  }

  std::u16string folder = InfFolder();
  Existing existing = ScanInfFolder(folder, bytes);
  std::u16string leaf = existing.match;
  DWORD failure = ERROR_SUCCESS;
  if (!leaf.empty() && (style & SP_COPY_NOOVERWRITE)) {
    failure = ERROR_FILE_EXISTS;  // the existing copy's name is still reported
  } else if (leaf.empty() && (style & SP_COPY_REPLACEONLY)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  } else {
    if (leaf.empty()) {
      long n = 0;
      while (existing.numbers.count(n)) ++n;
      leaf = u"oem" + FromUtf8(std::to_string(n)) + u".inf";
    }
    std::u16string target = folder + u"\\" + leaf;
    std::u16string location = mediaType == SPOST_NONE ? std::u16string()
                              : mediaLocation && !mediaLocation->empty() ? *mediaLocation
                                                                         : WinParent(*full);
    bool fresh = leaf != existing.match;
    if (!WriteWholeFile(target, bytes)) return FALSE;
    if (!WritePnf(target, location)) {
      // A new number without its PNF is no registration: it goes again.
      DWORD error = GetLastError();
      if (fresh) DeleteFileW(target.c_str());
      SetLastError(error);
      return FALSE;
    }
    if (style & SP_COPY_DELETESOURCE) DeleteFileW(full->c_str());
  }

  std::u16string destPath = folder + u"\\" + leaf;
  std::basic_string<Char> out;
  if constexpr (sizeof(Char) == 1) out = WideToAnsi(destPath);
  else out = destPath;
  if (required) *required = static_cast<DWORD>(out.size() + 1);
  if (dest) {
    if (destSize < out.size() + 1) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(dest, out.c_str(), (out.size() + 1) * sizeof(Char));
    if (component) *component = dest + (out.size() - (sizeof(Char) == 1 ? WideToAnsi(leaf).size() : leaf.size()));
  } else if (component) {
    *component = nullptr;
  }
  if (failure) {
    SetLastError(failure);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace
}  // namespace winplat::shell

using winplat::shell::CopyOemInf;

extern "C" {

BOOL WINAPI SetupCopyOEMInfA(PCSTR SourceInfFileName, PCSTR OEMSourceMediaLocation, DWORD OEMSourceMediaType,
                             DWORD CopyStyle, PSTR DestinationInfFileName, DWORD DestinationInfFileNameSize,
                             PDWORD RequiredSize, PSTR* DestinationInfFileNameComponent) {
  std::u16string source, location;
  if (SourceInfFileName) source = winplat::AnsiToWide(SourceInfFileName);
  if (OEMSourceMediaLocation) location = winplat::AnsiToWide(OEMSourceMediaLocation);
  return CopyOemInf(SourceInfFileName ? &source : nullptr, OEMSourceMediaLocation ? &location : nullptr,
                    OEMSourceMediaType, CopyStyle, DestinationInfFileName, DestinationInfFileNameSize, RequiredSize,
                    DestinationInfFileNameComponent);
}

BOOL WINAPI SetupCopyOEMInfW(PCWSTR SourceInfFileName, PCWSTR OEMSourceMediaLocation, DWORD OEMSourceMediaType,
                             DWORD CopyStyle, PWSTR DestinationInfFileName, DWORD DestinationInfFileNameSize,
                             PDWORD RequiredSize, PWSTR* DestinationInfFileNameComponent) {
  std::u16string source(winplat::WideView(SourceInfFileName)), location(winplat::WideView(OEMSourceMediaLocation));
  return CopyOemInf(SourceInfFileName ? &source : nullptr, OEMSourceMediaLocation ? &location : nullptr,
                    OEMSourceMediaType, CopyStyle, DestinationInfFileName, DestinationInfFileNameSize, RequiredSize,
                    DestinationInfFileNameComponent);
}

}  // extern "C"
