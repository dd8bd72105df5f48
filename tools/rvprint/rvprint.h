// rvprint's parts: command-line options, the device mode an application builds from the
// printer's default, and the documents it draws.
#pragma once

#include <win/windows.h>

#include <string>
#include <vector>

namespace rvprint {

struct PrivateBytes {
  size_t offset = 0;  // from the start of the driver's private part
  std::vector<BYTE> bytes;
};

// A device-mode field by name, as --set NAME=VALUE gives it.
struct Setting {
  std::string name, value;
};

struct Options {
  std::u16string printer;  // empty: the machine's default printer
  std::u16string docName = u"rvprint";
  std::vector<Setting> settings;  // in command-line order; --paper, --resolution ... land here too
  std::vector<PrivateBytes> privateBytes;
  std::vector<std::string> textFiles, imageFiles;
  bool sample = false;  // also when no file is named
  bool help = false;
};

// Parses argv; false with a message for bad arguments.
bool ParseOptions(int argc, char** argv, Options* out, std::string* error);
std::string Usage();

// The names --set takes, one a line with their values.
std::string SettingsHelp();
bool KnownSetting(const std::string& name);
// A watermark given by its text alone gets a name and the usual face, size, grey and angle
// wherever those were not given, so that it prints.
void CompleteWatermark(const std::vector<Setting>& given, std::vector<BYTE>* devmode);
// Sets one field of the device mode, checked against its range and what the printer offers;
// false with a message.
bool ApplySetting(const std::u16string& printer, const Setting& setting, std::vector<BYTE>* devmode,
                  std::string* error);

// The printer's default device mode as DocumentProperties gives it (else the printer's own
// record, else the public part alone), with the settings and private bytes applied. False with
// a message; *badSetting tells a refused setting from a printer that cannot be read.
bool BuildDevMode(HANDLE printer, const std::u16string& name, const Options& o, std::vector<BYTE>* out,
                  std::string* error, bool* badSetting);

// Page drawers; each draws whole pages between StartPage and EndPage and counts them in
// *pages. False with a message.
bool PrintSample(HDC dc, int* pages, std::string* error);
bool PrintTextFile(HDC dc, const std::string& path, int* pages, std::string* error);
bool PrintImageFile(HDC dc, const std::string& path, int* pages, std::string* error);

}  // namespace rvprint
