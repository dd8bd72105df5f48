// A test machine with the model's printer installed and RV442dr.dll loaded from the driver
// folder, driven the way GDI drives it.
#pragma once

#include <win/windows.h>
#include <win/winddi.h>
#include <winplat/engine_objects.h>

#include "enable/ddi_entries.h"
#include "devmode.h"
#include "machine_fixture.h"
#include "enable/pdev.h"

namespace drvtest {

struct DriverEntries {
  decltype(&DrvEnableDriver) enableDriver = nullptr;
  decltype(&DrvQueryDriverInfo) queryDriverInfo = nullptr;
  decltype(&DrvEnablePDEV) enablePDEV = nullptr;
  decltype(&DrvCompletePDEV) completePDEV = nullptr;
  decltype(&DrvResetPDEV) resetPDEV = nullptr;
  decltype(&DrvDisablePDEV) disablePDEV = nullptr;
  decltype(&DrvEnableSurface) enableSurface = nullptr;
  decltype(&DrvDisableSurface) disableSurface = nullptr;
};

// One enabled device context: the PDEV, what GDI was told and the engine's device.
struct Device {
  DHPDEV dhpdev = nullptr;
  GDIINFO gdi{};
  DEVINFO dev{};
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  PDEV* pdev() const { return reinterpret_cast<PDEV*>(dhpdev); }
};

// The device mode an application would pass: the driver's defaults (A4) to change.
DRIVER_DEVMODE DefaultDevmode();

class DriverTest : public rvtest::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Physical memory of the machine (the band budget is a 32nd of it).
  void SetPhysicalMemory(uint64_t bytes);
  // DrvEnablePDEV and DrvCompletePDEV; false when the PDEV was refused.
  bool EnablePDEV(const DEVMODEW* dm, Device* device);
  // The whole sequence up to DrvEnableSurface.
  bool Enable(const DEVMODEW* dm, Device* device);
  void Disable(Device* device);

  HANDLE printer_ = nullptr;
  HMODULE library_ = nullptr;
  DRVENABLEDATA ded_{};
  DriverEntries drv_;
};

}  // namespace drvtest
