// Device-mode fields set by name: the public fields every printer has, checked against what
// the printer offers, and the private fields of the RV4400's device mode.
#include "rvprint.h"

#include <winplat/text/text.h>

#include <devmode.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <optional>
#include <strings.h>

namespace rvprint {
namespace {

// Number values are parsed as decimal, Flag values accept words such as on/off, and Text values
// are stored as a zero-filled UTF-16 array.
enum class Kind { Number, Flag, Text };

// One row of kFields, giving where a field lives, how its value is parsed, what range is allowed
// and what the printer must offer.
struct Field {
  const char* name;
  bool isPrivate;
  size_t offset;  // in DEVMODEW, or in DEVMODE_PRIV
  size_t size;    // bytes of a number, characters of a text with its terminator
  Kind kind;
  long lo, hi;
  // The array is zero-filled when a row gives {}, so a zero in only[0] means "no list"; for the
  // same reason a list could not start with 0.
  long only[4];    // when only[0] is set, the values allowed between lo and hi
  DWORD fieldBit;  // the dmFields bit a public field announces
  // When set, the value must appear among the printer's answers for this DeviceCapabilities index,
  // except for DC_COPIES, where it must not exceed the one number returned.
  WORD capability; // a DeviceCapabilities answer the value must be in, or 0
  const char* help;
};

// Each macro supplies the isPrivate, offset and size members of a row. PUB and PRIV give sizes in
// bytes, which is how Put chooses between a 2-byte and a 4-byte write.
#define PUB(m) false, offsetof(DEVMODEW, m), sizeof(DEVMODEW::m)
#define PRIV(m) true, offsetof(DEVMODE_PRIV, m), sizeof(DEVMODE_PRIV::m)
// Watermark offsets are measured from the start of DEVMODE_PRIV, which ApplySetting places at
// dmSize bytes into the buffer.
#define WM(m) true, offsetof(DEVMODE_PRIV, Watermark) + offsetof(DEVMODE_WATERMARK, m), sizeof(DEVMODE_WATERMARK::m)
// The size is counted in WCHARs, not bytes, and the macro also supplies Kind::Text, so the rows
// that use it leave the kind out.
#define WMTEXT(m) \
  true, offsetof(DEVMODE_PRIV, Watermark) + offsetof(DEVMODE_WATERMARK, m), sizeof(DEVMODE_WATERMARK::m) / sizeof(WCHAR), Kind::Text

// Rows are found by name with the first match winning, and SettingsHelp groups them by isPrivate,
// not by their order here. Text rows carry lo and hi of 0, which are unused. OverlayPath is
// written out by hand with a size of MAX_PATH characters.
const Field kFields[] = {
    {"Orientation", PUB(dmOrientation), Kind::Number, 1, 2, {}, DM_ORIENTATION, 0, "1 portrait, 2 landscape"},
    {"PaperSize", PUB(dmPaperSize), Kind::Number, 1, 0x7FFF, {}, DM_PAPERSIZE, DC_PAPERS, "a paper id the printer offers (9 = A4)"},
    {"Copies", PUB(dmCopies), Kind::Number, 1, 0x7FFF, {}, DM_COPIES, DC_COPIES, "1 to the printer's most"},
    {"DefaultSource", PUB(dmDefaultSource), Kind::Number, 1, 0x7FFF, {}, DM_DEFAULTSOURCE, DC_BINS, "a paper source id the printer offers"},
    {"PrintQuality", PUB(dmPrintQuality), Kind::Number, 1, 0x7FFF, {}, DM_PRINTQUALITY | DM_YRESOLUTION, DC_ENUMRESOLUTIONS, "a resolution in dpi the printer offers"},
    {"Scale", PUB(dmScale), Kind::Number, 25, 400, {}, DM_SCALE, 0, "25 to 400 percent"},
    {"Collate", PUB(dmCollate), Kind::Flag, 0, 1, {}, DM_COLLATE, 0, "0 or 1"},
    {"ManualDuplex", PUB(dmDuplex), Kind::Flag, 0, 1, {}, DM_DUPLEX, 0, "0 or 1: print the back sides after turning the stack"},
    {"MediaType", PUB(dmMediaType), Kind::Number, 1, 0x7FFFFFFF, {}, DM_MEDIATYPE, DC_MEDIATYPES, "a media id the printer offers"},
    {"PagesPerSheet", PRIV(PagesPerSheet), Kind::Number, 1, 9, {1, 2, 4, 9}, 0, 0, "1, 2, 4 or 9"},
    {"PageOrder", PRIV(PageOrder), Kind::Number, 1, 4, {}, 0, 0, "1 to 4: where the pages of a sheet go"},
    {"BorderStyle", PRIV(BorderStyle), Kind::Number, 0, 2, {}, 0, 0, "0 none, 1 solid, 2 dashed"},
    {"Booklet", PRIV(Booklet), Kind::Flag, 0, 1, {}, 0, 0, "0 or 1"},
    {"Poster", PRIV(Poster), Kind::Flag, 0, 1, {}, 0, 0, "0 or 1: a 2 x 2 poster"},
    {"ReverseOrder", PRIV(ReverseOrder), Kind::Flag, 0, 1, {}, 0, 0, "0 or 1"},
    {"Economy", PRIV(Economy), Kind::Flag, 0, 1, {}, 0, 0, "0 or 1: toner economy"},
    {"Density", PRIV(Density), Kind::Number, 0, 4, {}, 0, 0, "0 to 4"},
    {"Invert", PRIV(Invert), Kind::Flag, 0, 1, {}, 0, 0, "0 or 1"},
    {"Mirror", PRIV(Mirror), Kind::Flag, 0, 1, {}, 0, 0, "0 or 1"},
    {"Rotate180", PRIV(Rotate180), Kind::Flag, 0, 1, {}, 0, 0, "0 or 1"},
    {"BackgroundKind", PRIV(BackgroundKind), Kind::Number, 0, 1, {}, 0, 0, "0 text watermark, 1 overlay bitmap"},
    {"WatermarkPages", PRIV(WatermarkPages), Kind::Number, 0, 2, {}, 0, 0,
     "0 all but the first page, 1 every page, 2 the first page only"},
    {"WatermarkText", WMTEXT(WatermarkText), 0, 0, {}, 0, 0, "up to 31 characters"},
    {"WatermarkName", WMTEXT(WatermarkName), 0, 0, {}, 0, 0, "up to 31 characters"},
    {"WatermarkFace", WMTEXT(WatermarkFace), 0, 0, {}, 0, 0, "a font name, up to 31 characters"},
    {"WatermarkSize", WM(WatermarkSize), Kind::Number, 12, 288, {}, 0, 0, "12 to 288 points"},
    {"WatermarkAngle", WM(WatermarkAngle), Kind::Number, 0, 360, {}, 0, 0, "0 to 360 degrees"},
    {"WatermarkDensity", WM(WatermarkDensity), Kind::Number, 0, 100, {}, 0, 0, "0 to 100 percent grey"},
    {"WatermarkStyle", WM(WatermarkStyle), Kind::Number, 0, 3, {}, 0, 0, "0 to 3"},
    {"OverlayPath", true, offsetof(DEVMODE_PRIV, OverlayPath), MAX_PATH, Kind::Text, 0, 0, {}, 0, 0,
     "the overlay BMP, as a path of the machine (C:\\...)"},
};

#undef PUB
#undef PRIV
#undef WM
#undef WMTEXT

// The lookup ignores case, so "copies" finds Copies; nullptr means the name is unknown.
const Field* FindField(const std::string& name) {
  for (const Field& f : kFields)
    if (strcasecmp(f.name, name.c_str()) == 0) return &f;
  return nullptr;
}

// Decimal only, unlike the base-0 parse of the command-line options, so "0x10" is refused here.
// errno is cleared first so that an overflowing value, which strtol reports through ERANGE, is
// rejected.
bool ParseNumber(const std::string& text, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end || errno) return false;
  *out = v;
  return true;
}

// Accepts 1/on/yes/true and 0/off/no/false in any case; anything else fails and leaves *out
// unchanged.
bool ParseFlag(const std::string& text, long* out) {
  for (const char* yes : {"1", "on", "yes", "true"})
    if (strcasecmp(text.c_str(), yes) == 0) return *out = 1, true;
  for (const char* no : {"0", "off", "no", "false"})
    if (strcasecmp(text.c_str(), no) == 0) return *out = 0, true;
  return false;
}

// Joins values with ", ", for example {1, 9} gives "1, 9", for the message about values the
// printer does not offer.
std::string List(const std::vector<long>& values) {
  std::string s;
  for (long v : values) s += (s.empty() ? "" : ", ") + std::to_string(v);
  return s;
}

// What the printer offers for a capability: its list, or for DC_COPIES the most copies;
// nothing when the printer does not say.
std::optional<std::vector<long>> Offered(const std::u16string& printer, WORD capability) {
  // The first call, with no output buffer, returns the entry count. For DC_COPIES it returns the
  // highest copy count itself, which is why that case is kept as a single value.
  int count = DeviceCapabilitiesW(printer.c_str(), nullptr, capability, nullptr, nullptr);
  if (capability == DC_COPIES) {
    if (count <= 0) return std::nullopt;
    return std::vector<long>{count};
  }
  if (count <= 0) return std::nullopt;
  // Resolutions come as pairs of LONG (x, y), media types as DWORDs, and papers and bins as WORDs.
  // One spare entry is added beyond the count the first call reported.
  const size_t entry = capability == DC_ENUMRESOLUTIONS ? 2 * sizeof(LONG)
                       : capability == DC_MEDIATYPES    ? sizeof(DWORD)
                                                        : sizeof(WORD);
  std::vector<BYTE> raw(static_cast<size_t>(count) * entry + entry);
  // The count returned by the filling call is the one used, so only entries the driver actually
  // wrote are read.
  count = DeviceCapabilitiesW(printer.c_str(), nullptr, capability, reinterpret_cast<LPWSTR>(raw.data()), nullptr);
  if (count <= 0) return std::nullopt;
  std::vector<long> values;
  for (int i = 0; i < count; ++i) {
    const BYTE* at = raw.data() + static_cast<size_t>(i) * entry;
    if (entry == sizeof(WORD)) {
      WORD v;
      std::memcpy(&v, at, sizeof v);
      values.push_back(v);
    } else {
      // For a resolution pair only the first LONG, the x value, is kept, so PrintQuality is
      // compared with horizontal dpi.
      DWORD v;  // a resolution's x, or a media id
      std::memcpy(&v, at, sizeof v);
      values.push_back(static_cast<long>(v));
    }
  }
  return values;
}

// Returns true when the field has no capability or the printer gives no answer, and false with a
// message listing what is offered when the value is not among them.
bool CheckOffered(const Field& f, long value, const std::u16string& printer, std::string* error) {
  if (!f.capability) return true;
  auto offered = Offered(printer, f.capability);
  if (!offered) return true;  // the printer does not say: its driver judges
  const std::string what = std::string(f.name) + " " + std::to_string(value);
  if (f.capability == DC_COPIES) {
    if (value <= offered->front()) return true;
    *error = what + " is more than the printer's most, " + std::to_string(offered->front());
    return false;
  }
  if (std::find(offered->begin(), offered->end(), value) != offered->end()) return true;
  *error = what + " is not one the printer offers (" + List(*offered) + ")";
  return false;
}

// A 2-byte field gets a WORD, and every other size is written as 4 bytes, with the value truncated
// by the cast.
void Put(BYTE* at, size_t size, long value) {
  if (size == sizeof(WORD)) {
    WORD v = static_cast<WORD>(value);
    std::memcpy(at, &v, sizeof v);
  } else {
    DWORD v = static_cast<DWORD>(value);
    std::memcpy(at, &v, sizeof v);
  }
}

}  // namespace

// Makes two passes, public fields first and then private ones. Each name is indented by two spaces
// and padded to at least 20 columns, always followed by at least one space, so "  Copies" gets 12
// spaces before its help text.
std::string SettingsHelp() {
  std::string s;
  for (bool priv : {false, true}) {
    s += priv ? "Private fields of the RV4400's device mode:\n" : "Public fields of the device mode:\n";
    for (const Field& f : kFields) {
      if (f.isPrivate != priv) continue;
      std::string name = std::string("  ") + f.name;
      name.resize(std::max<size_t>(name.size() + 1, 20), ' ');
      s += name + f.help + "\n";
    }
  }
  return s;
}

bool KnownSetting(const std::string& name) { return FindField(name) != nullptr; }

// Checks the value against the field's kind, range, allowed list and printer capability before
// anything is written. The write then goes to the public part, or to the private part after
// confirming it has the expected layout. Public fields also get their dmFields bit. *devmode must
// already hold a full device mode, with the private part following dmSize bytes in.
bool ApplySetting(const std::u16string& printer, const Setting& setting, std::vector<BYTE>* devmode, std::string* error) {
  const Field* f = FindField(setting.name);
  if (!f) {
    *error = "unknown setting " + setting.name + " (rvprint --help lists them)";
    return false;
  }
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode->data());
  long number = 0;
  std::u16string text;
  if (f->kind == Kind::Text) {
    text = winplat::FromUtf8(setting.value);
    // The field needs room for its terminator, so a field of N characters takes at most N - 1.
    if (text.size() >= f->size) {
      *error = std::string(f->name) + " takes " + f->help;
      return false;
    }
  } else {
    bool parsed = f->kind == Kind::Flag ? ParseFlag(setting.value, &number) : ParseNumber(setting.value, &number);
    bool allowed = parsed && number >= f->lo && number <= f->hi;
    // The list narrows the range: PagesPerSheet=3 lies within 1..9 but is refused because it is
    // not 1, 2, 4 or 9.
    if (allowed && f->only[0]) allowed = std::find(std::begin(f->only), std::end(f->only), number) != std::end(f->only);
    if (!allowed) {
      *error = std::string(f->name) + "=" + setting.value + " is out of range: " + f->help;
      return false;
    }
    // Only numbers and flags are checked against what the printer offers; text is never checked
    // this way.
    if (!CheckOffered(*f, number, printer, error)) return false;
  }
  BYTE* base = devmode->data();
  if (f->isPrivate) {
    // The private part is written only when its size and signature match this driver's layout, so
    // another driver's private bytes are never overwritten.
    const auto* priv = reinterpret_cast<const DEVMODE_PRIV*>(base + dm->dmSize);
    if (dm->dmDriverExtra != DRIVER_PRIVATE_SIZE || priv->Signature != DRIVER_SIGNATURE) {
      *error = std::string(f->name) + " is a field of the RV4400's device mode; this printer's driver keeps " +
               std::to_string(dm->dmDriverExtra) + " private bytes of its own";
      return false;
    }
    base += dm->dmSize;
  }
  if (f->kind == Kind::Text) {
    // The whole field is rewritten with zeros beyond the new text, so a shorter value leaves no
    // trace of a longer old one.
    std::vector<WCHAR> field(f->size, 0);
    std::copy(text.begin(), text.end(), field.begin());
    std::memcpy(base + f->offset, field.data(), f->size * sizeof(WCHAR));
    return true;
  }
  // The public fields that take a Windows value rather than the number given.
  if (f->offset == offsetof(DEVMODEW, dmDuplex) && !f->isPrivate) number = number ? DMDUP_MANUAL : DMDUP_SIMPLEX;
  Put(base + f->offset, f->size, number);
  if (!f->isPrivate) {
    dm->dmFields |= f->fieldBit;
    // PrintQuality's fieldBit includes DM_YRESOLUTION, so the same dpi is set vertically as well,
    // making the resolution square.
    if (f->fieldBit & DM_YRESOLUTION) dm->dmYResolution = static_cast<short>(number);
    // Choosing a paper by id clears the length, width and form-name bits, so the id is the only
    // description of the paper left announced.
    if (f->fieldBit & DM_PAPERSIZE) dm->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
  }
  return true;
}

// Does nothing unless the buffer holds this driver's private part in full. It reads the watermark
// into a local copy and writes the whole copy back.
void CompleteWatermark(const std::vector<Setting>& given, std::vector<BYTE>* devmode) {
  auto* dm = reinterpret_cast<const DEVMODEW*>(devmode->data());
  if (dm->dmDriverExtra != DRIVER_PRIVATE_SIZE || devmode->size() < dm->dmSize + sizeof(DEVMODE_PRIV)) return;
  BYTE* at = devmode->data() + dm->dmSize + offsetof(DEVMODE_PRIV, Watermark);
  DEVMODE_WATERMARK wm;
  std::memcpy(&wm, at, sizeof wm);
  auto isGiven = [&](const char* name) {
    return std::any_of(given.begin(), given.end(), [&](const Setting& s) { return strcasecmp(s.name.c_str(), name) == 0; });
  };
  // Fills in defaults only when WatermarkText was given on this command line, the text is
  // non-empty and no name is set yet, so a watermark that already has a name is left as it is.
  if (!wm.WatermarkText[0] || wm.WatermarkName[0] || !isGiven("WatermarkText")) return;
  // The driver draws only a named watermark, and one of size or density 0 shows nothing: what
  // was not given is what a new watermark of the Background page has.
  std::copy(std::begin(wm.WatermarkText), std::end(wm.WatermarkText), wm.WatermarkName);
  if (!isGiven("WatermarkFace")) {
    // The face is cleared before "Arial" is copied in, so no characters of an older face remain
    // after its end.
    std::fill(std::begin(wm.WatermarkFace), std::end(wm.WatermarkFace), 0);
    std::copy_n(u"Arial", 5, wm.WatermarkFace);
  }
  if (!isGiven("WatermarkSize")) wm.WatermarkSize = 72;
  if (!isGiven("WatermarkDensity")) wm.WatermarkDensity = 25;
  if (!isGiven("WatermarkAngle")) wm.WatermarkAngle = 45;
  std::memcpy(at, &wm, sizeof wm);
}

}  // namespace rvprint
