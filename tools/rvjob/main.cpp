// rvjob: the printer's side of the cable.
//   rvjob check FILE        walk the job stream, print a summary or the first fault
//   rvjob decode FILE DIR   write every page as DIR/page-NNNN.pbm and .png

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rvjob/job_stream.h"
#include "rvjob/job_summary.h"
#include "rvjob/page_decoder.h"
#include "rvjob/page_files.h"

namespace {

const char kUsage[] =
    "usage: rvjob check FILE        walk the job stream the printer receives; print what it holds\n"
    "       rvjob decode FILE DIR   write every page as DIR/page-NNNN.pbm and DIR/page-NNNN.png\n"
    "       rvjob --help\n"
    "Pages read before a fault are still reported and written. Exit status: 0 the job is sound,\n"
    "1 the job has a fault (on stderr, with its offset), 2 bad arguments or a file that cannot be\n"
    "read or written.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string Pages(std::size_t n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const std::string file = argv[2];
  if (!((command == "check" && argc == 3) || (command == "decode" && argc == 4))) return Usage();

  std::vector<std::uint8_t> data;
  if (!ReadFile(file, data)) {
    std::fprintf(stderr, "rvjob: cannot read %s\n", file.c_str());
    return 2;
  }
  const rvjob::CheckResult result = rvjob::CheckJob(data);
  const std::size_t pages = result.job.pages.size();
  auto fault = [&](const rvjob::Fault& f) {
    std::fprintf(stderr, "rvjob: %s: %s (after %s read whole)\n", file.c_str(), rvjob::DescribeFault(f).c_str(),
                 Pages(pages).c_str());
    return 1;
  };

  if (command == "check") {
    std::fputs(rvjob::SummarizeJob(result.job, result.fault).c_str(), stdout);
    return result.fault ? fault(*result.fault) : 0;
  }

  // Pages that were whole before a fault are still worth seeing.
  const std::filesystem::path dir = argv[3];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (std::size_t i = 0; i < pages; ++i) {
    rvjob::PageBitmap bitmap;
    if (auto bad = rvjob::DecodePage(data, result.job.pages[i], bitmap)) {
      std::fprintf(stderr, "rvjob: %s: page %zu: %s\n", file.c_str(), i + 1, rvjob::DescribeFault(*bad).c_str());
      return 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "page-%04zu", i + 1);
    if (!WriteFile(dir / (std::string(name) + ".pbm"), rvjob::EncodePbm(bitmap)) ||
        !WriteFile(dir / (std::string(name) + ".png"), rvjob::EncodePng(bitmap))) {
      std::fprintf(stderr, "rvjob: cannot write %s in %s\n", name, dir.c_str());
      return 2;
    }
    std::printf("%s: %u x %u\n", name, bitmap.width, bitmap.height);
  }
  std::printf("wrote %s to %s\n", Pages(pages).c_str(), dir.c_str());
  return result.fault ? fault(*result.fault) : 0;
}
