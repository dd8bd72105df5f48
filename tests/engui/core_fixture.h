// rv442ui's routines called directly: a UIDATA and its page state made by hand, with the
// resource library of the model's printer installed on a fresh machine.
#pragma once

#include <win/windows.h>

#include <model_printer.h>

#include "machine_fixture.h"
#include "rv442ui.h"

namespace enguitest {

class CoreTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::BuildDir() / "package", u"RV4400", u"LPT1:", &error)) << error;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &printer_, nullptr));
    state_.ResourceModule = LoadResourceLibrary();
    ASSERT_NE(state_.ResourceModule, nullptr);
    ui_.UiSelf = ui_.UiSelfTail = &ui_;
    ui_.UiSize = sizeof(UIDATA);
    ui_.UiTag = UIDATA_TAG;
    ui_.UiDevMode = &ui_.UiWorkDevMode;
    ui_.UiPrinter = printer_;
    ui_.UiState = &state_;
    SetDefaultDevmode(&ui_.UiWorkDevMode, u"Hadrel RV4400");
  }
  void TearDown() override {
    if (state_.ResourceModule) FreeLibrary(state_.ResourceModule);
    ClosePrinter(printer_);
    rvtest::MachineTest::TearDown();
  }
  std::u16string ResourceString(UINT id) {
    WCHAR text[256] = {};
    LoadStringW(state_.ResourceModule, id, text, 256);
    return text;
  }
  DEVMODEW& Public() { return ui_.UiWorkDevMode.dmPublic; }
  DEVMODE_PRIV& Private() { return ui_.UiWorkDevMode.dmPrivate; }
  HANDLE printer_ = nullptr;
  UISTATE state_{};
  UIDATA ui_{};
};

}  // namespace enguitest
