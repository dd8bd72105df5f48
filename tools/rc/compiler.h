// The resource compiler's front end: a script (with its headers and the files it names) in,
// the module's resources in Windows' binary formats out. Used by the rc program and the fuzzer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rc {

// Where the compiler reads the script, its headers and the files it references.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The whole file, or nothing when it cannot be read.
  virtual std::optional<std::string> Read(const std::string& path) = 0;
};

class DiskFileSystem : public FileSystem {
 public:
  std::optional<std::string> Read(const std::string& path) override;
};

struct Options {
  std::vector<std::string> includeDirs;
  // Encoding of the script and its headers: "utf-8", or a code page ("936", "1252") or any
  // iconv name.
  std::string encoding = "utf-8";
};

struct Resource {
  uint16_t typeId = 0;    // RT_* number; 0 when typeName names the type
  std::u16string typeName;
  uint16_t nameId = 0;    // 0 when name names the resource
  std::u16string name;    // upper case
  uint16_t language = 0;
  std::vector<uint8_t> data;
};

struct Diagnostic {
  std::string file;  // as opened; empty when no file is concerned
  int line = 0;      // 0 when no line is concerned
  std::string message;
  std::string Format() const;  // "file:line: error: message"
};

struct Result {
  std::vector<Resource> resources;  // sorted by type, name and language
  std::vector<std::string> dependencies;  // every file read, the script first
  std::optional<Diagnostic> error;
  bool ok() const { return !error; }
};

Result Compile(const std::string& scriptPath, const Options& options, FileSystem& files);

// The C++ source that holds the resources as the module's table (see winplat/modules/rcdata.h).
std::string WriteTableSource(const std::vector<Resource>& resources, const std::string& scriptName);
// A make-style dependency file naming every input of `output`.
std::string WriteDepfile(const std::string& output, const std::vector<std::string>& dependencies);

}  // namespace rc
