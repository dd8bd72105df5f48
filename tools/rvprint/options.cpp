/*
 * Turns argv into Options: each argument is checked for form and range here, and the printer and
 * document names are converted to UTF-16. --set and the shorthand options --paper, --orientation,
 * --resolution and --copies all become Setting entries in one list, in command-line order, so that
 * later settings override earlier ones when they are applied. Only --set names are checked against
 * the known fields at this point; their values are left to ApplySetting. --private is split into
 * an offset and raw bytes, which are kept apart from the settings.
 */
#include "rvprint.h"

#include <winplat/text/text.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace rvprint {

// The fixed text is followed by SettingsHelp's table, so the list of --set names always matches
// the fields that can actually be set.
std::string Usage() {
  return "usage: rvprint [--printer NAME] [--doc NAME] [--set NAME=VALUE]... [--paper ID|A4|A3|A5|B5|Letter|Legal]\n"
         "               [--orientation portrait|landscape] [--resolution DPI] [--copies N]\n"
         "               [--private OFFSET:HEXBYTES]... [--sample] [--text FILE]... [--image FILE.bmp]...\n"
         "       rvprint --help\n"
         "Prints through a printer of the simulated machine ($RV_MACHINE, else ./machine), by default its\n"
         "default printer, starting from the printer's own default device mode. Without files the\n"
         "built-in sample document is printed. --paper, --orientation, --resolution and --copies set\n"
         "PaperSize, Orientation, PrintQuality and Copies; --private writes raw bytes into the driver's\n"
         "private part. Exit status: 0 printed (or held in the queue), 1 the printer or the job failed,\n"
         "2 bad arguments.\n\n"
         "Settings (--set NAME=VALUE; names in any case):\n" +
         SettingsHelp();
}

namespace {

// Base 0 lets strtol accept decimal, "0x" hex and leading-zero octal, so "0x20" and "32" both give
// 32. *end rejects trailing text such as "12a". The range lo..hi is inclusive, and *out is left
// untouched on failure.
bool Number(const std::string& s, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 0);
  if (s.empty() || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Needs a non-empty, even-length string; each two-character pair is one byte, so "0aFF" appends
// 0x0A and 0xFF. Bytes are appended to *out without clearing it first, and a failure can leave the
// bytes already appended behind.
bool Hex(const std::string& s, std::vector<BYTE>* out) {
  if (s.empty() || s.size() % 2) return false;
  for (size_t i = 0; i < s.size(); i += 2) {
    char* end = nullptr;
    std::string pair = s.substr(i, 2);
    long v = std::strtol(pair.c_str(), &end, 16);
    if (*end) return false;
    out->push_back(static_cast<BYTE>(v));
  }
  return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as this option's value and advances i, so the loop does not read the
    // value again as an option; an option given last on the line fails with "needs a value".
    auto value = [&](std::string* v) {
      if (i + 1 >= argc) {
        *error = a + " needs a value";
        return false;
      }
      *v = argv[++i];
      return true;
    };
    std::string v;
    long n = 0;
    if (a == "--help" || a == "-h") {
      o->help = true;
    } else if (a == "--sample") {
      o->sample = true;
    } else if (a == "--printer" || a == "--doc") {
      if (!value(&v)) return false;
      // The comma expression stores the message and then returns false, a pattern every branch
      // below repeats.
      if (v.empty()) return *error = a + " needs a name", false;
      (a == "--printer" ? o->printer : o->docName) = winplat::FromUtf8(v);
    } else if (a == "--set") {
      if (!value(&v)) return false;
      auto eq = v.find('=');
      if (eq == std::string::npos || eq == 0) return *error = "--set takes NAME=VALUE, not " + v, false;
      Setting s{v.substr(0, eq), v.substr(eq + 1)};
      if (!KnownSetting(s.name)) return *error = "unknown setting " + s.name + " (rvprint --help lists them)", false;
      o->settings.push_back(s);
    } else if (a == "--paper") {
      if (!value(&v)) return false;
      // Names are compared without regard to case, so "a4" gives id "9". When no name matches, the
      // text must be a number from 1 to 0x7FFF.
      static const std::pair<const char*, short> names[] = {{"A4", 9}, {"A3", 8}, {"Letter", 1}, {"Legal", 5}, {"A5", 11}, {"B5", 13}};
      std::string id;
      for (auto& [name, paper] : names)
        if (strcasecmp(v.c_str(), name) == 0) id = std::to_string(paper);
      if (id.empty()) {
        if (!Number(v, 1, 0x7FFF, &n)) return *error = "bad paper: " + v, false;
        id = std::to_string(n);
      }
      // Stored as an ordinary PaperSize setting, so whether the printer offers this paper is
      // checked only when the setting is applied.
      o->settings.push_back({"PaperSize", id});
    } else if (a == "--orientation") {
      if (!value(&v)) return false;
      if (v == "portrait") o->settings.push_back({"Orientation", "1"});
      else if (v == "landscape") o->settings.push_back({"Orientation", "2"});
      else return *error = "bad orientation: " + v + " (portrait or landscape)", false;
    } else if (a == "--resolution" || a == "--copies") {
      if (!value(&v)) return false;
      // Copies may be 1 to 999 and resolution 1 to 4800. The message drops the leading dashes, for
      // example "bad copies: 0".
      if (!Number(v, 1, a == "--copies" ? 999 : 4800, &n)) return *error = "bad " + a.substr(2) + ": " + v, false;
      o->settings.push_back({a == "--copies" ? "Copies" : "PrintQuality", std::to_string(n)});
    } else if (a == "--private") {
      if (!value(&v)) return false;
      auto colon = v.find(':');
      PrivateBytes p;
      // The offset runs up to the first colon and goes through Number, so it may be hex:
      // "0x10:0aff" gives offset 16 and bytes 0x0A 0xFF. Offsets 0 to 0xFFFF are accepted, and a
      // missing colon, a bad offset or bad hex all give the same message.
      if (colon == std::string::npos || !Number(v.substr(0, colon), 0, 0xFFFF, &n) || !Hex(v.substr(colon + 1), &p.bytes))
        return *error = "bad private bytes (OFFSET:HEX): " + v, false;
      p.offset = static_cast<size_t>(n);
      o->privateBytes.push_back(p);
    } else if (a == "--text" || a == "--image") {
      if (!value(&v)) return false;
      (a == "--text" ? o->textFiles : o->imageFiles).push_back(v);
    } else {
      *error = "unknown argument: " + a;
      return false;
    }
  }
  // With no text or image file the sample is printed even when --sample was not given.
  if (o->textFiles.empty() && o->imageFiles.empty()) o->sample = true;
  return true;
}

}  // namespace rvprint
