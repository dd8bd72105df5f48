// A recorded message box drawn as Windows shows it, for the pictures of a program's boxes.
#pragma once

#include <winplat/user/user_testing.h>

namespace winplat::user::testing {

// Lays out the box (caption, text in the message font, the buttons of its type labelled in
// the machine's language, the default one marked) in a window of its own and renders it.
// The machine draws no icons: an icon's place stays empty.
bool RenderMessageBox(const MessageBoxRecord& box, Image* out);

}  // namespace winplat::user::testing
