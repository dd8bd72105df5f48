/*
 * Backs the setup-library fixture and the machine-file helpers by turning Windows paths of the
 * test machine into host paths with winplat::ResolveWinPathA. Load copies a library from
 * PACKAGE_DIR into C:\Setup on the machine, loads it from there, and records the handle so
 * TearDown can free it before the base machine fixture tears down. SetAdmin rewrites the machine's
 * configuration and reloads it, so calls after it see the other user.
 */
#include "setup_lib_fixture.h"

#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace setuplibs {

namespace fs = std::filesystem;

void SetupLibTest::TearDown() {
  // Every module Load recorded is freed before the base class tears the machine down.
  for (HMODULE module : loaded_) FreeLibrary(module);
  loaded_.clear();
  rvtest::MachineTest::TearDown();
}

HMODULE SetupLibTest::Load(const char* fileName) {
  std::string winPath = std::string("C:\\Setup\\") + fileName;
  auto path = winplat::ResolveWinPathA(winPath.c_str());
  EXPECT_TRUE(path);
  if (!path) return nullptr;
  fs::create_directories(path->host.parent_path());
  // overwrite_existing lets a second Load of the same name replace the earlier copy instead of
  // throwing.
  fs::copy_file(fs::path(PACKAGE_DIR) / fileName, path->host, fs::copy_options::overwrite_existing);
  HMODULE module = LoadLibraryA(winPath.c_str());
  EXPECT_NE(module, nullptr) << fileName << " " << GetLastError();
  // Only successful loads are recorded, so TearDown never passes a null handle to FreeLibrary.
  if (module) loaded_.push_back(module);
  return module;
}

void SetupLibTest::SetAdmin(bool admin) {
  // The current configuration is copied so that only isAdmin changes; ReloadMachine then makes the
  // rewritten ini take effect.
  auto config = winplat::Machine();
  config.isAdmin = admin;
  std::string error;
  ASSERT_TRUE(winplat::WriteMachineIni(config, &error)) << error;
  winplat::ReloadMachine();
}

std::string ReadMachineFile(const std::string& winPath) {
  auto path = winplat::ResolveWinPathA(winPath.c_str());
  // A path that does not resolve and a file that does not exist both give the empty string, so a
  // missing file reads like an empty one.
  if (!path || !path->exists) return {};
  std::ifstream in(path->host, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteMachineFile(const std::string& winPath, const std::string& bytes) {
  auto path = winplat::ResolveWinPathA(winPath.c_str());
  ASSERT_TRUE(path) << winPath;
  fs::create_directories(path->host.parent_path());
  std::ofstream(path->host, std::ios::binary) << bytes;
}

bool MachineFileExists(const std::string& winPath) {
  auto path = winplat::ResolveWinPathA(winPath.c_str());
  return path && path->exists;
}

}  // namespace setuplibs
