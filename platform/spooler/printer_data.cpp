// Printer data: typed values under the printer's key, the default key "PrinterDriverData".
#include <winplat/text/text.h>

#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// A null key name selects this key, which is how the non-Ex forms of the calls reach it.
constexpr std::u16string_view kDefaultKey = u"PrinterDriverData";

// The registry key of a printer-data key name ("\a\b" and "a/b" forms accepted); empty
// when the name is not usable.
std::u16string DataKey(const PrinterHandle& printer, LPCWSTR keyName) {
  // Slashes become backslashes and outer separators are trimmed, so "/Sub/Key/" becomes "Sub\Key"
  // and resolves to the printer's key followed by "\Sub\Key".
  std::u16string key(keyName ? WideView(keyName) : kDefaultKey);
  for (auto& c : key)
    if (c == u'/') c = u'\\';
  while (!key.empty() && key.front() == u'\\') key.erase(key.begin());
  while (!key.empty() && key.back() == u'\\') key.pop_back();
  // An empty result or a doubled separator such as "a\\b" is refused.
  if (key.empty() || key.find(u"\\\\") != std::u16string::npos) return {};
  // Because trailing separators were trimmed, the last part is never empty; after it, start
  // becomes size + 1 and the loop ends. For example, "a\..\b" is refused.
  for (size_t start = 0; start <= key.size();) {
    size_t end = key.find(u'\\', start);
    if (end == std::u16string::npos) end = key.size();
    auto part = std::u16string_view(key).substr(start, end - start);
    if (part == u"." || part == u"..") return {};  // a key name never climbs out of its printer
    start = end + 1;
  }
  return PrinterKey(printer.name) + u"\\" + key;
}

DWORD GetData(HANDLE hPrinter, LPCWSTR key, LPCWSTR value, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  auto printer = LookupPrinter(hPrinter);
  // The lookup sets the last error on failure, and that error is what gets returned.
  if (!printer) return GetLastError();
  if (!pcbNeeded || !value) return ERROR_INVALID_PARAMETER;
  if (printer->server) return ERROR_INVALID_HANDLE;
  std::u16string path = DataKey(*printer, key);
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  registry::ValueData data;
  LONG status = registry::GetValue(kHive, path, WideView(value), &data);
  // Any registry failure is reported as ERROR_FILE_NOT_FOUND.
  if (status != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
  if (pType) *pType = data.type;
  *pcbNeeded = static_cast<DWORD>(data.data.size());
  if (!pData || nSize < data.data.size()) return ERROR_MORE_DATA;
  if (!data.data.empty()) std::memcpy(pData, data.data.data(), data.data.size());
  return ERROR_SUCCESS;
}

// Rights are checked before the arguments. A zero cbData with a null pData is allowed and stores
// an empty value of the given type.
DWORD SetData(HANDLE hPrinter, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE pData, DWORD cbData) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return GetLastError();
  if (printer->server) return ERROR_INVALID_HANDLE;
  if (!printer->CanAdminister()) return ERROR_ACCESS_DENIED;
  if (!value || (cbData && !pData)) return ERROR_INVALID_PARAMETER;
  std::u16string path = DataKey(*printer, key);
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  registry::ValueData data;
  data.type = type;
  if (cbData) data.data.assign(pData, pData + cbData);
  // The registry status is returned as it is.
  return static_cast<DWORD>(registry::SetValue(kHive, path, WideView(value), data));
}

}  // namespace

DWORD ReadPrinterData(const PrinterHandle& printer, LPCWSTR key, PrinterDataValues* out) {
  if (printer.server) return ERROR_INVALID_HANDLE;
  std::u16string path = DataKey(printer, key);
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  // A missing key fails with ERROR_FILE_NOT_FOUND, while a key that exists but holds no values
  // succeeds with an empty list.
  if (!registry::KeyExists(kHive, path)) return ERROR_FILE_NOT_FOUND;
  out->clear();
  registry::Values(kHive, path, out);
  return ERROR_SUCCESS;
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) {
  return GetData(hPrinter, nullptr, pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return SetData(hPrinter, nullptr, pValueName, Type, pData, cbData);
}

DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded) {
  // The Ex forms insist on a key name, since a null name would quietly select the default key.
  if (!pKeyName) return ERROR_INVALID_PARAMETER;
  return GetData(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData) {
  if (!pKeyName) return ERROR_INVALID_PARAMETER;
  return SetData(hPrinter, pKeyName, pValueName, Type, pData, cbData);
}

DWORD WINAPI EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return GetLastError();
  if (!pKeyName || !pcbEnumValues || !pnEnumValues) return ERROR_INVALID_PARAMETER;
  *pnEnumValues = 0;
  PrinterDataValues values;
  DWORD status = ReadPrinterData(*printer, pKeyName, &values);
  if (status != ERROR_SUCCESS) return status;
  // The record array fills the start of the buffer, and names and data are packed after it.
  DWORD fixed = static_cast<DWORD>(values.size() * sizeof(PRINTER_ENUM_VALUESW));
  // This runs twice: a measuring pass with no buffer, then a pass that writes. cbValueName counts
  // the NUL, so "Abc" gives 8 bytes.
  auto packAll = [&](RecordPacker& pack, PRINTER_ENUM_VALUESW* out) {
    for (size_t i = 0; i < values.size(); ++i) {
      PRINTER_ENUM_VALUESW v = {};
      v.pValueName = pack.String(values[i].first);
      v.cbValueName = static_cast<DWORD>((values[i].first.size() + 1) * sizeof(WCHAR));
      v.dwType = values[i].second.type;
      v.cbData = static_cast<DWORD>(values[i].second.data.size());
      v.pData = pack.Bytes(values[i].second.data.data(), v.cbData);
      if (out) out[i] = v;
    }
  };
  RecordPacker measure(nullptr, 0, fixed);
  packAll(measure, nullptr);
  *pcbEnumValues = measure.Used();
  if (!pEnumValues || cbEnumValues < measure.Used()) return ERROR_MORE_DATA;
  RecordPacker pack(pEnumValues, cbEnumValues, fixed);
  packAll(pack, reinterpret_cast<PRINTER_ENUM_VALUESW*>(pEnumValues));
  *pnEnumValues = static_cast<DWORD>(values.size());
  return ERROR_SUCCESS;
}

DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return GetLastError();
  if (printer->server) return ERROR_INVALID_HANDLE;  // its key would reach into the printers' keys
  if (!printer->CanAdminister()) return ERROR_ACCESS_DENIED;
  if (!pKeyName || !pValueName) return ERROR_INVALID_PARAMETER;
  std::u16string path = DataKey(*printer, pKeyName);
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  LONG status = winplat::registry::DeleteValue(kHive, path, winplat::WideView(pValueName));
  // Any delete failure, including an absent value, is reported as ERROR_FILE_NOT_FOUND.
  return status == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  // The key name here is the same literal as kDefaultKey.
  return DeletePrinterDataExW(hPrinter, u"PrinterDriverData", pValueName);
}

DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                              LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData) {
  return EnumIndexedValue(
      hPrinter, dwIndex, pValueName, cbValueName, pcbValueName, pType, pData, cbData, pcbData,
      [](const std::u16string& name) {
        // The name becomes zero-filled UTF-16 bytes with room for one NUL, so "Ab" gives 6 bytes,
        // the last two zero.
        std::vector<BYTE> bytes((name.size() + 1) * sizeof(WCHAR), 0);
        std::memcpy(bytes.data(), name.data(), name.size() * sizeof(WCHAR));
        return bytes;
      },
      [](const winplat::registry::ValueData& v) { return v.data; });
}
