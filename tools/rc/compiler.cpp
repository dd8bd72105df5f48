#include "compiler.h"

#include "preprocessor.h"
#include "script_parser.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

namespace rc {

std::optional<std::string> DiskFileSystem::Read(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string Diagnostic::Format() const {
  std::string out = file;
  // Appended piece by piece: GCC 12 at -O3 sees an overlapping copy in ":" + std::to_string().
  if (!file.empty() && line > 0) {
    out += ':';
    out += std::to_string(line);
  }
  if (!out.empty()) out += ": ";
  out += "error: ";
  out += message;
  return out;
}

Result Compile(const std::string& scriptPath, const Options& options, FileSystem& files) {
  Result result;
  FileList list;
  try {
    Preprocessor preprocessor(options, files, list);
    TokenList tokens = preprocessor.Run(scriptPath);
    result.resources = ParseScript(tokens, options, files, list);
  } catch (const CompileError& e) {
    Diagnostic d;
    d.file = e.where.file >= 0 && e.where.file < static_cast<int>(list.paths.size()) ? list.paths[e.where.file] : scriptPath;
    d.line = e.where.line;
    d.message = e.what();
    result.error = d;
    result.resources.clear();
  } catch (const std::bad_alloc&) {
    result.error = Diagnostic{scriptPath, 0, "out of memory"};
    result.resources.clear();
  }
  result.dependencies = list.read;
  return result;
}

}  // namespace rc
