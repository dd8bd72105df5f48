// A window's pixels as a 24-bit PNG (stored deflate blocks: plain, and big enough for dialogs).
#pragma once

#include <winplat/user_testing.h>

#include <filesystem>

namespace rvsheet {

bool WriteRgbPng(const winplat::user::testing::Image& image, const std::filesystem::path& path);

}  // namespace rvsheet
