// Print processors: the spooler's own "WinPrint", and any a setup registered under the
// environment's "Print Processors" key.
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

constexpr std::u16string_view kWinPrint = u"WinPrint";

// For environment "Windows NT x86" this gives <kPrintRoot>\Environments\Windows NT x86\Print
// Processors.
std::u16string ProcessorsKey(std::u16string_view environment) {
  return std::u16string(kPrintRoot) + u"\\Environments\\" + std::u16string(environment) + u"\\Print Processors";
}

// WinPrint is always listed first even when no key exists for it, and a stored subkey named
// WinPrint in any case is dropped so it appears only once.
std::vector<std::u16string> Processors(std::u16string_view environment) {
  std::vector<std::u16string> list = {std::u16string(kWinPrint)}, stored;
  registry::SubkeyNames(kHive, ProcessorsKey(environment), &stored);
  for (auto& name : stored)
    if (!EqualsNoCase(name, kWinPrint)) list.push_back(name);
  return list;
}

// What WinPrint takes on each platform.
const char16_t* const kNtDatatypes[] = {u"RAW",          u"RAW [FF appended]", u"RAW [FF auto]", u"NT EMF 1.003",
                                        u"NT EMF 1.006", u"NT EMF 1.007",      u"NT EMF 1.008", u"TEXT"};
const char16_t* const k9xDatatypes[] = {u"RAW", u"EMF"};

}  // namespace

// Only the current environment's list is checked.
bool PrintProcessorKnown(std::u16string_view processor) {
  for (auto& name : Processors(CurrentEnvironment()))
    if (EqualsNoCase(name, processor)) return true;
  return false;
}

bool DatatypeKnown(std::u16string_view processor, std::u16string_view datatype) {
  // Any datatype is accepted for a processor other than WinPrint, as long as that processor is
  // listed.
  if (!EqualsNoCase(processor, kWinPrint)) return PrintProcessorKnown(processor);  // its types are its own affair
  // WinPrint's list depends on the platform: "nt emf 1.008" passes on NT, while "EMF" passes only
  // on the other platform.
  if (Machine().IsNT()) {
    for (auto* type : kNtDatatypes)
      if (EqualsNoCase(type, datatype)) return true;
  } else {
    for (auto* type : k9xDatatypes)
      if (EqualsNoCase(type, datatype)) return true;
  }
  return false;
}

}  // namespace winplat::spooler

using namespace winplat::spooler;
using winplat::WideView;

BOOL WINAPI EnumPrintProcessorsW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                 DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  EnumerationCall call;
  if (call.Faulted()) return FALSE;
  if (!CheckLocalEnum(pName, pcbNeeded, pcReturned)) return FALSE;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // The environment is looked up before anything is read, so an unrecognised name fails with
  // nothing packed.
  auto environment = CanonicalEnvironment(pEnvironment);
  if (!environment) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  auto list = Processors(*environment);
  return PackList(list.size(), sizeof(PRINTPROCESSOR_INFO_1W), pPrintProcessorInfo, cbBuf, pcbNeeded, pcReturned,
                  [&](RecordPacker& pack, size_t i, BYTE* at) {
                    // Strings are packed even when `at` is null, so a pass with no destination
                    // still counts their space.
                    PRINTPROCESSOR_INFO_1W info = {pack.String(list[i])};
                    if (at) std::memcpy(at, &info, sizeof info);
                  });
}

BOOL WINAPI DeletePrintProcessorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pPrintProcessorName) {
  // This returns no environment after refusing the call, so it is enough to return FALSE here.
  auto environment = CheckEnvironmentDeletion(pName, pEnvironment, pPrintProcessorName);
  if (!environment) return FALSE;
  std::u16string_view name = WideView(pPrintProcessorName);
  if (winplat::EqualsNoCase(name, kWinPrint)) {
    SetLastError(ERROR_ACCESS_DENIED);  // the spooler's own processor, which every printer may name
    return FALSE;
  }
  // The name is matched against the list so the delete uses the subkey's stored spelling; WinPrint
  // was already refused, so any match is a stored subkey.
  for (auto& stored : Processors(*environment))
    if (winplat::EqualsNoCase(stored, name)) {
      // The whole processor subkey is deleted, together with anything stored beneath it.
      LONG status = winplat::registry::DeleteTree(kHive, ProcessorsKey(*environment) + u"\\" + stored);
      return StatusResult(status);
    }
  SetLastError(ERROR_UNKNOWN_PRINTPROCESSOR);
  return FALSE;
}
