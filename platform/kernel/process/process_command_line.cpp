#include <win/process.h>
#include <winplat/text/codepage.h>
#include <winplat/process/command_line.h>
#include <winplat/text/text.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace winplat {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// CreateProcess hands the Windows command line over in RV_CMDLINE. It is taken at start and
// removed from the environment, so that a program started some other way does not inherit it.
std::string* TakeInheritedCommandLine() {
  const char* env = std::getenv("RV_CMDLINE");
  if (!env) return nullptr;
  auto* line = new std::string(env);
  unsetenv("RV_CMDLINE");
  return line;
}
std::string* g_inherited = TakeInheritedCommandLine();

std::u16string BuildOwnCommandLine() {
  if (g_inherited) return FromUtf8(*g_inherited);
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::u16string> args;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.push_back(FromUtf8(raw.substr(start, end - start)));
    start = end + 1;
  }
  return JoinCommandLine(args);
}

}  // namespace

std::vector<std::u16string> ProgramCandidates(std::u16string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  if (line.empty()) return {};
  if (line.front() == u'"') {
    size_t close = line.find(u'"', 1);
    return {std::u16string(line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1))};
  }
  std::vector<std::u16string> candidates;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && !IsBlank(line[i])) ++i;
    candidates.emplace_back(line.substr(0, i));
    while (i < line.size() && IsBlank(line[i])) ++i;
  }
  return candidates;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0, n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  if (i == n) return args;
  // The program name.
  std::u16string program;
  if (line[i] == u'"') {
    size_t close = line.find(u'"', i + 1);
    program = line.substr(i + 1, close == std::u16string_view::npos ? std::u16string_view::npos : close - i - 1);
    i = close == std::u16string_view::npos ? n : close + 1;
  }
  while (i < n && !IsBlank(line[i])) program += line[i++];
  args.push_back(program);
  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::u16string arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      if (line[i] == u'\\') {
        size_t slashes = 0;
        while (i < n && line[i] == u'\\') ++slashes, ++i;
        if (i < n && line[i] == u'"') {
          arg.append(slashes / 2, u'\\');
          if (slashes % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(slashes, u'\\');
        }
      } else if (line[i] == u'"') {
        if (quoted && i + 1 < n && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::u16string JoinCommandLine(const std::vector<std::u16string>& args) {
  std::u16string line;
  for (size_t a = 0; a < args.size(); ++a) {
    const std::u16string& arg = args[a];
    if (a > 0) line += u' ';
    bool plain = !arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos;
    if (a == 0) {  // the program name knows no escapes, only quotes
      line += plain ? arg : u"\"" + arg + u"\"";
      continue;
    }
    if (plain) {
      line += arg;
      continue;
    }
    line += u'"';
    size_t slashes = 0;
    for (char16_t c : arg) {
      if (c == u'\\') {
        ++slashes;
        continue;
      }
      if (c == u'"') line.append(slashes * 2 + 1, u'\\');
      else line.append(slashes, u'\\');
      slashes = 0;
      line += c;
    }
    line.append(slashes * 2, u'\\');
    line += u'"';
  }
  return line;
}

const char* CommandLineTail(const char* p) {
  if (!p) return "";
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

}  // namespace winplat

using namespace winplat;

LPWSTR WINAPI GetCommandLineW(void) {
  static std::u16string* line = new std::u16string(BuildOwnCommandLine());
  return line->data();
}

LPSTR WINAPI GetCommandLineA(void) {
  static std::string* line = new std::string(WideToAnsi(GetCommandLineW()));
  return line->data();
}
