// The model's printer on a fresh machine, with the printer interface library loaded from the
// driver folder as the spooler loads it, and device-mode buffers guarded by a sentinel.
#pragma once

#include <win/compstui.h>
#include <win/windows.h>

#include <model_printer.h>

#include <cstring>
#include <vector>

#include "devmode.h"
#include "machine_fixture.h"
#include "ui_data.h"

namespace prniftest {

constexpr BYTE kSentinel = 0xCC;

// `size` bytes for the callee and 32 more that must stay untouched.
struct GuardedBuffer {
  explicit GuardedBuffer(size_t size) : size(size), bytes(size + 32, kSentinel) {}
  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  DRIVER_DEVMODE* Driver() { return reinterpret_cast<DRIVER_DEVMODE*>(bytes.data()); }
  // Bytes written from the start (the untouched tail is sentinel), and whether the guard held.
  size_t Written() const {
    size_t n = bytes.size();
    while (n > 0 && bytes[n - 1] == kSentinel) --n;
    return n;
  }
  bool GuardIntact() const {
    for (size_t i = size; i < bytes.size(); ++i)
      if (bytes[i] != kSentinel) return false;
    return true;
  }
  size_t size;
  std::vector<BYTE> bytes;
};

class InterfaceTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::BuildDir() / "package", u"RV4400", u"LPT1:", &error)) << error;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &printer_, &all));
    library_ = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\RV442pi.dll");
    ASSERT_TRUE(library_) << GetLastError();
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
    ClosePrinter(printer_);
    rvtest::MachineTest::TearDown();
  }
  template <class F>
  F Entry(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library_, name)));
  }
  LPWSTR Name() { return const_cast<LPWSTR>(u"RV4400"); }
  HANDLE printer_ = nullptr;
  HMODULE library_ = nullptr;
};

}  // namespace prniftest
