/*
 * Builds a text dump of the machine that Machine() describes, out of named sections, for golden
 * tests. Each section is registered with a rank and a print function. Two are registered at
 * start-up: the machine settings at rank 0 and the file listing at rank 10. DumpMachine prints
 * each section under a "[name]" header in rank order. While the sections print, it gathers the
 * problems that ReportDumpProblem receives on its own thread, and it returns true only when there
 * were none.
 */
#include <winplat/machine/dump.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace winplat {
namespace {

struct Section {
  int rank;
  std::string name;
  std::function<void(std::ostream&)> print;
};

std::mutex g_lock;
std::vector<Section>& Sections() {
  // Made on the first call, so a registration from another file's static initializer finds the
  // list ready.
  static auto* sections = new std::vector<Section>();
  return *sections;
}

void DumpMachineIni(std::ostream& out) {
  const auto& m = Machine();
  out << "os " << m.os << " " << m.majorVersion << "." << m.minorVersion << "." << m.buildNumber << " platform "
      << m.platformId << "\n";
  out << "windows " << ToUtf8(m.windowsDir) << "\n";
  out << "system " << ToUtf8(m.systemDir) << "\n";
  out << "user " << ToUtf8(m.userName) << (m.isAdmin ? " admin" : " user") << "\n";
  out << "country " << m.countryCode << " acp " << m.ansiCodePage << " oemcp " << m.oemCodePage << " locale "
      << m.locale << "\n";
  out << "memory " << m.physicalMemory << " screen " << m.screenWidth << "x" << m.screenHeight << "\n";
}

// Every file and folder under the drives, sorted, with sizes: enough for golden tests.
void DumpFiles(std::ostream& out) {
  const auto& root = Machine().root;
  std::vector<std::pair<std::string, std::string>> rows;
  std::error_code ec;
  for (auto& drive : std::filesystem::directory_iterator(root, ec)) {
    auto name = drive.path().filename().string();
    // Only single-letter folders under the root are drives; other entries are skipped.
    if (!drive.is_directory() || name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0]))) continue;
    // Errors go to ec and end the walk instead of throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(drive.path(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      // Paths are relative to the root, so their first character is the drive letter.
      const std::string path = it->path().lexically_relative(root).string();
      // "c/windows" becomes "c:\windows"; appended, as GCC 12 at -O3 takes an insert for an overlap.
      std::string rel(path, 0, 1);
      rel += ':';
      rel.append(path, 1, std::string::npos);
      std::replace(rel.begin(), rel.end(), '/', '\\');
      std::string upper = rel;
      for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Rows sort by the upper-case path, which makes the order case-insensitive. Folders end in
      // "\" and files are followed by their size, as in "c:\windows\" and "c:\windows\win.ini"
      // plus its size.
      if (it->is_directory()) rows.emplace_back(upper, rel + "\\");
      else rows.emplace_back(upper, rel + " " + std::to_string(it->file_size(ec)));
    }
  }
  std::sort(rows.begin(), rows.end());
  for (auto& row : rows) out << row.second << "\n";
}

const bool g_registered = [] {
  RegisterDumpSection(0, "machine", DumpMachineIni);
  RegisterDumpSection(10, "files", DumpFiles);
  return true;
}();

}  // namespace

void RegisterDumpSection(int rank, std::string name, std::function<void(std::ostream&)> print) {
  // Registrations may come from any thread.
  std::lock_guard guard(g_lock);
  Sections().push_back({rank, std::move(name), std::move(print)});
}

namespace {
// Set only on the thread running DumpMachine, and only while it runs.
thread_local std::vector<std::string>* t_problems = nullptr;
}  // namespace

void ReportDumpProblem(std::string problem) {
  // Outside a dump, or on any other thread, the problem is dropped.
  if (t_problems) t_problems->push_back(std::move(problem));
}

bool DumpMachine(std::ostream& out, std::vector<std::string>* problems) {
  std::vector<std::string> found;
  t_problems = &found;
  std::vector<Section> sections;
  {
    std::lock_guard guard(g_lock);
    // Copied under the lock and printed outside it, so a print function can call
    // RegisterDumpSection without blocking on g_lock.
    sections = Sections();
  }
  // stable_sort keeps registration order among sections of equal rank.
  std::stable_sort(sections.begin(), sections.end(), [](auto& a, auto& b) { return a.rank < b.rank; });
  for (auto& section : sections) {
    out << "[" << section.name << "]\n";
    section.print(out);
    out << "\n";
  }
  t_problems = nullptr;
  // The problems are handed to the caller only when asked for; the result is true when there were
  // none.
  if (problems) *problems = found;
  return found.empty();
}

}  // namespace winplat
