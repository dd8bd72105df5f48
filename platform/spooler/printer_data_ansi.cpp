// The "A" forms of the printer-data calls. Names go through the machine's ANSI code page, and
// so does the data of text values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ), as Windows does:
// the store keeps text wide whichever form wrote it.
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// The three text types are the only ones whose data changes form here; any other type, such as
// REG_DWORD or REG_BINARY, is passed on byte for byte.
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Reads the stored bytes as UTF-16 units and converts them through the ANSI code page. An odd byte
// count loses its last byte: 7 bytes make 3 units.
std::vector<BYTE> NarrowData(DWORD type, const BYTE* data, size_t size) {
  if (!IsText(type)) return std::vector<BYTE>(data, data + size);
  std::u16string text(size / sizeof(WCHAR), u'\0');
  // The copy is skipped for zero units, so a null `data` with size 0 is never handed to memcpy.
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(WCHAR));
  std::string bytes = WideToAnsi(text);
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// The ANSI bytes are taken as a view of exactly `size` bytes, not up to the first zero, so the
// zero separators inside a REG_MULTI_SZ reach the conversion.
std::vector<BYTE> WidenData(DWORD type, const BYTE* data, size_t size) {
  if (!IsText(type)) return std::vector<BYTE>(data, data + size);
  std::u16string text = AnsiToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  // The wide form is two bytes per unit; for example, 3 converted units give 6 bytes.
  std::vector<BYTE> bytes(text.size() * sizeof(WCHAR));
  if (!bytes.empty()) std::memcpy(bytes.data(), text.data(), bytes.size());
  return bytes;
}

// The result includes the terminating zero: "Tray" gives 5 bytes. Callers therefore report name
// sizes that count the terminator.
std::vector<BYTE> NarrowName(const std::u16string& name) {
  std::string bytes = WideToAnsi(name);
  return std::vector<BYTE>(bytes.c_str(), bytes.c_str() + bytes.size() + 1);
}

// A value read by a wide call of the needed-size protocol, handed out in its ANSI form.
template <class Get>
DWORD GetValueA(Get get, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  // The size out-parameter is the one output every outcome fills, so the call cannot go on without
  // it.
  if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
  DWORD type = 0, needed = 0;
  // A one-byte buffer keeps `data.data()` non-null for the sizing call, which passes a size of 0.
  std::vector<BYTE> data(1);
  // The first call asks the wide call only for the wide size and type; ERROR_MORE_DATA is the
  // expected answer for any value with data.
  DWORD status = get(&type, data.data(), 0, &needed);
  if (status == ERROR_MORE_DATA) {
    // Grows to the reported wide size, but to at least one byte, so the buffer pointer stays valid
    // even if 0 was reported.
    data.resize(needed ? needed : 1);
    // The second call fills the buffer and updates `needed` to the byte count actually read, which
    // is what gets converted below.
    status = get(&type, data.data(), needed, &needed);
  }
  // A failure of either wide call, such as a missing value, is returned unchanged, before any
  // output is written.
  if (status != ERROR_SUCCESS) return status;
  // Sizes are those of the ANSI form. A REG_SZ holding "ab" is 6 wide bytes and becomes 3 bytes
  // here, so 3 is reported as needed.
  std::vector<BYTE> ansi = NarrowData(type, data.data(), needed);
  // The type and the needed size are written before the buffer check. A caller that gets
  // ERROR_MORE_DATA can therefore allocate and retry.
  if (pType) *pType = type;
  *pcbNeeded = static_cast<DWORD>(ansi.size());
  // A null buffer is treated like a short one: the size is reported and nothing is copied.
  if (!pData || nSize < ansi.size()) return ERROR_MORE_DATA;
  if (!ansi.empty()) std::memcpy(pData, ansi.data(), ansi.size());
  return ERROR_SUCCESS;
}

// Converts the caller's ANSI data to the wide form the store keeps, then hands it to the wide
// setter. Data of size 0 may come with a null pointer, but a non-zero size may not.
template <class Set>
DWORD SetValueA(Set set, DWORD type, const BYTE* pData, DWORD cbData) {
  if (cbData && !pData) return ERROR_INVALID_PARAMETER;
  // A null pointer with a size of 0 converts as empty data.
  std::vector<BYTE> wide = WidenData(type, pData, pData ? cbData : 0);
  // Empty converted data goes on as a null pointer with size 0.
  return set(wide.empty() ? nullptr : wide.data(), static_cast<DWORD>(wide.size()));
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;

DWORD WINAPI GetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) {
  // The converted wide strings belong to `args`, which outlives the wide call made inside the
  // lambda.
  WideArgs args;
  LPWSTR value = args(pValueName);
  return GetValueA([&](LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
    return GetPrinterDataW(hPrinter, value, type, data, size, needed);
  }, pType, pData, nSize, pcbNeeded);
}

DWORD WINAPI GetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded) {
  WideArgs args;
  LPWSTR key = args(pKeyName), value = args(pValueName);
  return GetValueA([&](LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
    return GetPrinterDataExW(hPrinter, key, value, type, data, size, needed);
  }, pType, pData, nSize, pcbNeeded);
}

// `Type` goes both to the wide setter and to the conversion, so only text types are widened before
// storing.
DWORD WINAPI SetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  WideArgs args;
  LPWSTR value = args(pValueName);
  return SetValueA([&](LPBYTE data, DWORD size) { return SetPrinterDataW(hPrinter, value, Type, data, size); }, Type,
                   pData, cbData);
}

DWORD WINAPI SetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData) {
  WideArgs args;
  LPWSTR key = args(pKeyName), value = args(pValueName);
  return SetValueA([&](LPBYTE data, DWORD size) { return SetPrinterDataExW(hPrinter, key, value, Type, data, size); },
                   Type, pData, cbData);
}

DWORD WINAPI EnumPrinterDataA(HANDLE hPrinter, DWORD dwIndex, LPSTR pValueName, DWORD cbValueName,
                              LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData) {
  // The two converters make the enumerated name and data sizes come out in their ANSI forms, the
  // same as a single read would give.
  return EnumIndexedValue(
      hPrinter, dwIndex, pValueName, cbValueName, pcbValueName, pType, pData, cbData, pcbData, NarrowName,
      [](const winplat::registry::ValueData& v) { return NarrowData(v.type, v.data.data(), v.data.size()); });
}

DWORD WINAPI EnumPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
  // The handle is checked before the arguments, so a bad handle reports its own error even when
  // other arguments are null.
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return GetLastError();
  if (!pKeyName || !pcbEnumValues || !pnEnumValues) return ERROR_INVALID_PARAMETER;
  *pnEnumValues = 0;
  WideArgs args;
  PrinterDataValues values;
  DWORD status = ReadPrinterData(*printer, args(pKeyName), &values);
  if (status != ERROR_SUCCESS) return status;
  // The output starts with one PRINTER_ENUM_VALUESA per value; names and data are packed after
  // that array.
  DWORD fixed = static_cast<DWORD>(values.size() * sizeof(PRINTER_ENUM_VALUESA));
  // Runs twice, first to measure and then to fill, with the same conversions each time, so both
  // passes agree on every size.
  auto packAll = [&](RecordPacker& pack, PRINTER_ENUM_VALUESA* out) {
    for (size_t i = 0; i < values.size(); ++i) {
      std::vector<BYTE> name = NarrowName(values[i].first);
      std::vector<BYTE> data = NarrowData(values[i].second.type, values[i].second.data.data(), values[i].second.data.size());
      PRINTER_ENUM_VALUESA v = {};
      v.pValueName = reinterpret_cast<LPSTR>(pack.Bytes(name.data(), static_cast<DWORD>(name.size()), 1));
      // The size counts the name's terminating zero, which NarrowName includes.
      v.cbValueName = static_cast<DWORD>(name.size());
      v.dwType = values[i].second.type;
      v.cbData = static_cast<DWORD>(data.size());
      v.pData = pack.Bytes(data.data(), v.cbData);
      if (out) out[i] = v;
    }
  };
  // The measuring pass has no buffer; its Used() is the total of the fixed array plus every packed
  // name and data block.
  RecordPacker measure(nullptr, 0, fixed);
  packAll(measure, nullptr);
  *pcbEnumValues = measure.Used();
  // The needed size is set before the failure, so the caller can allocate and call again.
  if (!pEnumValues || cbEnumValues < measure.Used()) return ERROR_MORE_DATA;
  RecordPacker pack(pEnumValues, cbEnumValues, fixed);
  packAll(pack, reinterpret_cast<PRINTER_ENUM_VALUESA*>(pEnumValues));
  *pnEnumValues = static_cast<DWORD>(values.size());
  return ERROR_SUCCESS;
}

DWORD WINAPI DeletePrinterDataA(HANDLE hPrinter, LPSTR pValueName) {
  WideArgs args;
  // The name is converted and the wide call does the deletion; its status is returned unchanged.
  return DeletePrinterDataW(hPrinter, args(pValueName));
}

DWORD WINAPI DeletePrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName) {
  WideArgs args;
  // Both the key name and the value name live in `args` until the wide call returns.
  return DeletePrinterDataExW(hPrinter, args(pKeyName), args(pValueName));
}
