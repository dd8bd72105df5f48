// What the robot-driven installer tests share: a page's texts, the scripts of the next pages,
// the progress page awaited to its end, and a page written as PNG.
#pragma once

#include <install_state.h>
#include <resource_ids.h>

#include <gtest/gtest.h>
#include <rvpng/png_writer.h>
#include <win/test_robot.h>
#include <win/windows.h>
#include <winplat/user/user_testing.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace installtest {

inline std::string Text(HWND dialog, int id) {
  char text[512] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The wizard's choices as a new start of the installer has them.
inline void ResetWizardChoices() {
  auto& w = install::Wizard();
  w.modelPrintersExist = false;
  w.printerName.clear();
  w.makeDefault = true;
  w.shared = false;
  w.shareName.clear();
  w.connection = 0;
  w.portName.clear();
  w.renameNeeded = false;
  w.replacePrinter = false;
  w.installSucceeded = false;
}

// The script of the next page the wizard shows.
inline void Page(std::function<void(win::test::Robot&)> script) { win::test::Robot().OnNextDialog(std::move(script)); }

// Lets the install thread run until the progress page shows its outcome; the page's text then.
inline std::string AwaitOutcome(win::test::Robot& r) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Text(r.Window(), IDC_PROGRESS_CANCEL) != "Close" && std::chrono::steady_clock::now() < until) {
    r.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return Text(r.Window(), IDC_PROGRESS_TEXT);
}

inline void WritePng(HWND window, const std::string& path) {
  winplat::user::testing::Image image;
  ASSERT_TRUE(winplat::user::testing::RenderWindow(window, &image));
  rvpng::RgbImage png{static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), image.pixels.data(),
                      static_cast<size_t>(image.width)};
  std::string error;
  EXPECT_TRUE(rvpng::Write(path, png, &error)) << error;
}

}  // namespace installtest
