#include "jbig_oracle.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace rvjbig {

namespace {

const char kDecoder[] = "jbgtopbm85";

std::string TempDir() {
  // Never destroyed: the exit handler that removes the folder still reads it.
  static const std::string* dir = [] {
    const char* base = std::getenv("TMPDIR");
    auto* pattern = new std::string(std::string(base && *base ? base : "/tmp") + "/rvjbig-XXXXXX");
    if (!mkdtemp(pattern->data())) pattern->clear();
    // Each decode removes its own files; the folder goes when the program ends.
    else std::atexit([] { rmdir(dir->c_str()); });
    return pattern;
  }();
  return *dir;
}

int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    return -1;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) {
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool OracleAvailable() {
  static bool available = Run({kDecoder, "-h"}) >= 0;
  return available;
}

bool OracleDecode(const Bytes& bie, Page* page, DWORD* width, std::string* error) {
  std::string dir = TempDir();
  if (dir.empty()) {
    *error = "no temporary folder";
    return false;
  }
  static int serial = 0;
  std::string base = dir + "/" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  std::string in = base + ".jbg", out = base + ".pbm";
  if (!WriteFile(in, bie)) {
    *error = "cannot write " + in;
    return false;
  }
  int rc = Run({kDecoder, "-x", "65536", in, out});
  Bytes pbm;
  bool read = rc == 0 && ReadFile(out, &pbm);
  std::remove(in.c_str());
  std::remove(out.c_str());
  if (!read) {
    *error = std::string(kDecoder) + " failed (exit " + std::to_string(rc) + ")";
    return false;
  }
  return ParsePbm(pbm.data(), pbm.size(), page, width, error);
}

std::string PageDifference(const Page& got, const Page& want) {
  if (got.rowBytes != want.rowBytes || got.height != want.height) {
    return "size " + std::to_string(got.Width()) + "x" + std::to_string(got.height) + ", expected " +
           std::to_string(want.Width()) + "x" + std::to_string(want.height);
  }
  for (DWORD y = 0; y < want.height; ++y) {
    if (std::memcmp(got.Row(y), want.Row(y), want.rowBytes) != 0) {
      DWORD x = 0;
      while (got.Row(y)[x] == want.Row(y)[x]) {
        ++x;
      }
      return "first difference in line " + std::to_string(y) + ", byte " + std::to_string(x);
    }
  }
  return "";
}

std::string OracleMismatch(const Bytes& bie, const Page& page) {
  Page decoded;
  DWORD width = 0;
  std::string error;
  if (!OracleDecode(bie, &decoded, &width, &error)) {
    return error;
  }
  if (width != page.Width()) {
    return "decoded width " + std::to_string(width);
  }
  return PageDifference(decoded, page);
}

}  // namespace rvjbig
