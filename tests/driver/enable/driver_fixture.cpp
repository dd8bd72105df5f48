/*
 * Implements the driver fixture. SetUp installs the model printer on a fresh test machine, opens
 * it, loads the driver library, and fills drv_ from its two named exports and from the table
 * DrvEnableDriver returns. Enable, EnablePDEV and Disable then take a Device through the PDEV and
 * surface calls in the order GDI uses. SetPhysicalMemory rewrites the machine configuration, which
 * sets the band budget later enables work with.
 */
#include "driver_fixture.h"

#include <winplat/machine.h>

#include <model_printer.h>

namespace drvtest {

namespace {

// Finds an entry by its index in the driver's table and returns null when none matches. The cast
// goes through a plain function-pointer type to turn the table's PFN into the typed entry.
template <class F>
F Find(const DRVENABLEDATA& ded, ULONG index) {
  for (ULONG i = 0; i < ded.c; ++i)
    if (ded.pdrvfn[i].iFunc == index) return reinterpret_cast<F>(reinterpret_cast<void (*)()>(ded.pdrvfn[i].pfn));
  return nullptr;
}

}  // namespace

void DriverTest::SetUp() {
  rvtest::MachineTest::SetUp();
  std::string error;
  ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::BuildDir() / "package", u"RV4400", u"LPT1:", &error)) << error;
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &printer_, &all));
  library_ = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\RV442dr.dll");
  ASSERT_TRUE(library_) << GetLastError();
  auto proc = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(library_, name)); };
  drv_.enableDriver = reinterpret_cast<decltype(&DrvEnableDriver)>(proc("DrvEnableDriver"));
  drv_.queryDriverInfo = reinterpret_cast<decltype(&DrvQueryDriverInfo)>(proc("DrvQueryDriverInfo"));
  ASSERT_TRUE(drv_.enableDriver && drv_.queryDriverInfo);
  // The PDEV and surface entries exist only in the table this call fills, so they are looked up
  // after it.
  ASSERT_TRUE(drv_.enableDriver(ENGINE_VERSION, sizeof(ded_), &ded_));
  drv_.enablePDEV = Find<decltype(&DrvEnablePDEV)>(ded_, INDEX_DrvEnablePDEV);
  drv_.completePDEV = Find<decltype(&DrvCompletePDEV)>(ded_, INDEX_DrvCompletePDEV);
  drv_.resetPDEV = Find<decltype(&DrvResetPDEV)>(ded_, INDEX_DrvResetPDEV);
  drv_.disablePDEV = Find<decltype(&DrvDisablePDEV)>(ded_, INDEX_DrvDisablePDEV);
  drv_.enableSurface = Find<decltype(&DrvEnableSurface)>(ded_, INDEX_DrvEnableSurface);
  drv_.disableSurface = Find<decltype(&DrvDisableSurface)>(ded_, INDEX_DrvDisableSurface);
  ASSERT_TRUE(drv_.enablePDEV && drv_.completePDEV && drv_.resetPDEV && drv_.disablePDEV && drv_.enableSurface &&
              drv_.disableSurface);
}

void DriverTest::TearDown() {
  // Each handle is released only if SetUp got far enough to obtain it.
  if (library_) FreeLibrary(library_);
  if (printer_) ClosePrinter(printer_);
  rvtest::MachineTest::TearDown();
}

void DriverTest::SetPhysicalMemory(uint64_t bytes) {
  // Reads the current configuration, changes only physicalMemory, writes it back and reloads the
  // machine from it.
  winplat::MachineConfig config = winplat::Machine();
  config.physicalMemory = bytes;
  std::string error;
  ASSERT_TRUE(winplat::WriteMachineIni(config, &error)) << error;
  winplat::ReloadMachine();
}

DRIVER_DEVMODE DefaultDevmode() {
  DRIVER_DEVMODE dm;
  // g_bMetric is set before SetDefaultDevmode fills the record, which the header describes as A4.
  g_bMetric = TRUE;
  SetDefaultDevmode(&dm, u"RV4400");
  return dm;
}

bool DriverTest::EnablePDEV(const DEVMODEW* dm, Device* device) {
  // GDIINFO and DEVINFO are written straight into the Device. The last two arguments pass the
  // printer name and the handle opened in SetUp.
  device->dhpdev = drv_.enablePDEV(const_cast<DEVMODEW*>(dm), nullptr, 0, nullptr, sizeof(device->gdi),
                                   reinterpret_cast<ULONG*>(&device->gdi), sizeof(device->dev), &device->dev, nullptr,
                                   const_cast<LPWSTR>(u"RV4400"), printer_);
  if (!device->dhpdev) return false;
  // The engine device is built from the PDEV and both records first, because DrvCompletePDEV is
  // handed its handle.
  device->hdev = winplat::engine::CreateDevice(&ded_, device->dhpdev, &device->gdi, &device->dev);
  drv_.completePDEV(device->dhpdev, device->hdev);
  return true;
}

bool DriverTest::Enable(const DEVMODEW* dm, Device* device) {
  if (!EnablePDEV(dm, device)) return false;
  // Succeeds only if both PDEV and surface exist. If the surface fails, the PDEV remains for
  // Disable to release.
  device->surface = drv_.enableSurface(device->dhpdev);
  return device->surface != nullptr;
}

void DriverTest::Disable(Device* device) {
  // Works on a partly enabled Device: driver entries run only when a PDEV exists, surface before
  // PDEV, and the engine device is deleted only if it was made. The Device is then reset to its
  // defaults for reuse.
  if (device->dhpdev) {
    drv_.disableSurface(device->dhpdev);
    drv_.disablePDEV(device->dhpdev);
  }
  if (device->hdev) winplat::engine::DeleteDevice(device->hdev);
  *device = Device();
}

}  // namespace drvtest
