// Each library exports exactly its functions, besides the loader's entry point: nothing of
// the framework or the run-time library leaks into its dynamic symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace setuplibs {
namespace {

std::set<std::string> DefinedDynamicSymbols(const std::string& file) {
  std::set<std::string> names;
  std::string command = "nm -D --defined-only '" + file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[1024];
  while (fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t blank = text.rfind(' ');
    if (blank == std::string::npos) continue;
    std::string name = text.substr(blank + 1);
    // What the sanitizers and coverage add to every instrumented library: the bounds of the
    // coverage sections and the type information of function types.
    if (name.rfind("__start___sancov", 0) == 0 || name.rfind("__stop___sancov", 0) == 0 ||
        name.rfind("_ZTIF", 0) == 0 || name.rfind("_ZTSF", 0) == 0)
      continue;
    names.insert(name);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return names;
}

TEST(SetupLibExports, EachLibraryExportsExactlyItsFunctions) {
  struct Case {
    const char* file;
    std::set<std::string> exports;
  } cases[] = {
      {"judge.dll",
       {"IsPrinterDriverInstalled", "IsPrinterInstalled", "PrinterPortExists", "IsPrintProcessorInstalled"}},
      {"infnt.dll", {"CopyInf", "SetDefault", "InstallPort"}},
      {"inf9x.dll", {"SharePrinter"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto expected = c.exports;
    expected.insert("RvDllEntry");  // the library's entry point, as the loader finds it
    EXPECT_EQ(DefinedDynamicSymbols(std::string(PACKAGE_DIR) + "/" + c.file), expected);
  }
}

}  // namespace
}  // namespace setuplibs
