// The uninstaller's part of the package's life, as its own process on the machine of
// RV_MACHINE (it needs its own resources): the user starts RV44UIS.exe of an install folder,
// answers Yes to the question, and Yes or No to the restart. The dialog and the message
// boxes are written as PNG into the folder given.
//   life_uninstall PROGRAM-PATH FOLDER yes|no
#include <uninstall_app.h>
#include <uninstall_names.h>

#include <afxwin.h>
#include <rvpng/png_writer.h>
#include <win/test_robot.h>
#include <winplat/user/message_box_render.h>
#include <winplat/user/user_testing.h>

#include <cstdio>
#include <string>

CUnInstallApp theApp;

namespace {

bool Write(const winplat::user::testing::Image& image, const std::string& file) {
  rvpng::RgbImage rgb{static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), image.pixels.data(),
                      static_cast<size_t>(image.width)};
  std::string error;
  if (rvpng::Write(file, rgb, &error)) return true;
  std::fprintf(stderr, "life_uninstall: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: life_uninstall PROGRAM-PATH FOLDER yes|no\n");
    return 2;
  }
  const std::string folder = argv[2], restart = argv[3];
  AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL);
  uninstall::SetOwnPathForTesting(argv[1]);
  win::test::Robot robot;
  robot.AnswerNextMessageBox(IDYES);
  robot.AnswerNextMessageBox(restart == "yes" ? IDYES : IDNO);
  bool shown = false, ok = true;
  robot.OnNextDialog([&](win::test::Robot& r) {
    shown = true;
    winplat::user::testing::Image image;
    ok = r.Render(&image) && Write(image, folder + "/uninstall-progress.png") && ok;
  });
  theApp.InitInstance();
  auto boxes = winplat::user::testing::MessageBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    winplat::user::testing::Image image;
    ok = winplat::user::testing::RenderMessageBox(boxes[i], &image) &&
         Write(image, folder + "/uninstall-box-" + std::to_string(i + 1) + ".png") && ok;
  }
  if (!shown) std::fprintf(stderr, "life_uninstall: the progress dialog never showed\n");
  if (boxes.size() < 2) std::fprintf(stderr, "life_uninstall: %zu message boxes, not the question and the end\n", boxes.size());
  return ok && shown && boxes.size() >= 2 ? 0 : 1;
}
