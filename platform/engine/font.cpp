// The font table (Windows faces to installed Debian fonts), FreeType font instances and
// their mono glyph caches, and the STROBJ/FONTOBJ records built over them.
#include <winplat/gdi/engine_font.h>
#include <winplat/gdi/engine_objects.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace winplat::engine {

namespace {

struct FamilyFiles {
  const char* regular;
  const char* bold;
  const char* italic;
  const char* boldItalic;
  int index;
};

const FamilyFiles kSans{"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                        "LiberationSans-BoldItalic.ttf", 0};
const FamilyFiles kSerif{"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
                         "LiberationSerif-BoldItalic.ttf", 0};
const FamilyFiles kMono{"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
                        "LiberationMono-BoldItalic.ttf", 0};
const FamilyFiles kDejaSans{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                            "DejaVuSans-BoldOblique.ttf", 0};
const FamilyFiles kDejaSerif{"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
                             "DejaVuSerif-BoldItalic.ttf", 0};
const FamilyFiles kDejaMono{"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
                            "DejaVuSansMono-BoldOblique.ttf", 0};
// The "Sharp" face of the collection carries bitmap strikes: small Chinese user-interface text
// comes out whole in one bit per pixel, as SimSun's own strikes do, where the outlines lose strokes.
const FamilyFiles kZenHei{"wqy-zenhei.ttc", nullptr, nullptr, nullptr, 2};
const FamilyFiles kZenHeiMono{"wqy-zenhei.ttc", nullptr, nullptr, nullptr, 1};
const FamilyFiles kUMing{"uming.ttc", nullptr, nullptr, nullptr, 0};  // AR PL UMing CN, a Ming (Song) face

struct TableEntry {
  const char16_t* face;
  const FamilyFiles* primary;
  const FamilyFiles* fallback;
  BYTE charSet;
  BYTE pitchAndFamily;
  bool enumerated;  // reported by EnumFontFamilies
  // The Windows face's own cell, whatever file stands in for it: the ascent in 1/256 of the
  // em, the rest of the em below the baseline, no leading (0: the file's own metrics).
  int cellAscent256 = 0;
};

// The Song faces' cell is their em: 220/256 above the baseline, 36/256 below, so 9 points
// (12 pixels) give a 12-pixel cell.
constexpr int kSongAscent256 = 220;

// FF_SWISS 0x20, FF_ROMAN 0x10, FF_MODERN 0x30; VARIABLE_PITCH 2, FIXED_PITCH 1.
const TableEntry kTable[] = {
    {u"Arial", &kSans, &kDejaSans, RV_ANSI_CHARSET, 0x22, true},
    {u"Times New Roman", &kSerif, &kDejaSerif, RV_ANSI_CHARSET, 0x12, true},
    {u"Courier New", &kMono, &kDejaMono, RV_ANSI_CHARSET, 0x31, true},
    {u"MS Shell Dlg", &kSans, &kDejaSans, RV_ANSI_CHARSET, 0x22, true},
    {u"MS Shell Dlg 2", &kSans, &kDejaSans, RV_ANSI_CHARSET, 0x22, true},
    {u"MS Sans Serif", &kSans, &kDejaSans, RV_ANSI_CHARSET, 0x22, true},
    {u"Tahoma", &kSans, &kDejaSans, RV_ANSI_CHARSET, 0x22, true},
    {u"\u5B8B\u4F53", &kUMing, &kZenHei, RV_GB2312_CHARSET, 0x02, true, kSongAscent256},  // SimSun
    {u"SimSun", &kUMing, &kZenHei, RV_GB2312_CHARSET, 0x02, true, kSongAscent256},
    {u"\u65B0\u5B8B\u4F53", &kUMing, &kZenHeiMono, RV_GB2312_CHARSET, 0x31, true, kSongAscent256},  // NSimSun
    {u"NSimSun", &kUMing, &kZenHeiMono, RV_GB2312_CHARSET, 0x31, true, kSongAscent256},
    {u"\u9ED1\u4F53", &kZenHei, &kDejaSans, RV_GB2312_CHARSET, 0x02, true},          // SimHei
    {u"Liberation Sans", &kSans, nullptr, RV_ANSI_CHARSET, 0x22, true},
    {u"Liberation Serif", &kSerif, nullptr, RV_ANSI_CHARSET, 0x12, true},
    {u"Liberation Mono", &kMono, nullptr, RV_ANSI_CHARSET, 0x31, true},
    {u"DejaVu Sans", &kDejaSans, nullptr, RV_ANSI_CHARSET, 0x22, true},
    {u"DejaVu Serif", &kDejaSerif, nullptr, RV_ANSI_CHARSET, 0x12, true},
    {u"DejaVu Sans Mono", &kDejaMono, nullptr, RV_ANSI_CHARSET, 0x31, true},
    {u"WenQuanYi Zen Hei", &kZenHei, nullptr, RV_GB2312_CHARSET, 0x02, true},
    {u"AR PL UMing CN", &kUMing, nullptr, RV_GB2312_CHARSET, 0x02, true},
    // The printer's own face: no such font is installed, so it maps to the sans face.
    {u"HADRELFONT1", &kSans, &kDejaSans, RV_ANSI_CHARSET, 0x22, false},
};

char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
bool SameFace(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Installed font files by file name, found once under the system font folder.
const std::map<std::string, std::string>& InstalledFiles() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> m;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec)) m.emplace(it->path().filename().string(), it->path().string());
    }
    return m;
  }();
  return files;
}

std::string Find(const char* name) {
  if (!name) return {};
  auto& files = InstalledFiles();
  auto it = files.find(name);
  return it == files.end() ? std::string() : it->second;
}

bool FromFamily(const FamilyFiles* f, LONG weight, bool italic, FontFile* out) {
  if (!f) return false;
  bool bold = weight >= 600;
  const char* want = bold ? (italic ? f->boldItalic : f->bold) : (italic ? f->italic : f->regular);
  std::string path = Find(want);
  bool exact = !path.empty();
  if (!exact) path = Find(f->regular);
  if (path.empty()) return false;
  out->path = path;
  out->index = f->index;
  out->simulateBold = !exact && bold;
  out->simulateItalic = !exact && italic;
  return true;
}

}  // namespace

bool ResolveFont(std::u16string_view face, LONG weight, bool italic, FontFile* out) {
  out->cellAscent256 = 0;
  for (const TableEntry& e : kTable) {
    if (!SameFace(face, e.face)) continue;
    if (FromFamily(e.primary, weight, italic, out) || FromFamily(e.fallback, weight, italic, out)) {
      out->cellAscent256 = e.cellAscent256;
      return true;
    }
    break;
  }
  // The font mapper's answer for a face nobody has: the sans face, then anything installed.
  if (FromFamily(&kSans, weight, italic, out) || FromFamily(&kDejaSans, weight, italic, out)) return true;
  for (auto& [name, path] : InstalledFiles()) {
    if (name.size() > 4 && (name.ends_with(".ttf") || name.ends_with(".ttc") || name.ends_with(".otf"))) {
      *out = FontFile{path, 0, weight >= 600, italic};
      return true;
    }
  }
  return false;
}

const std::vector<FontFace>& FontFaces() {
  static const std::vector<FontFace> faces = [] {
    std::vector<FontFace> v;
    for (const TableEntry& e : kTable) {
      FontFile f;
      if (!e.enumerated || !FromFamily(e.primary, 400, false, &f)) continue;
      v.push_back(FontFace{e.face, e.charSet, e.pitchAndFamily, (e.pitchAndFamily & 3) == 1});
    }
    return v;
  }();
  return faces;
}

// ---- FreeType instances and glyph caches -----------------------------------------------------
namespace {

std::mutex g_ftMutex;  // FreeType objects are not thread-safe; every use holds this

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) l = nullptr;
    return l;
  }();
  return lib;
}

struct Glyph {
  std::vector<uint8_t> bits;  // a GLYPHBITS record
  GLYPHDEF def{};
  GLYPHDATA data{};
  FT_Vector advance{0, 0};  // 26.6, device axes (y down)
  GLYPHBITS* Bits() { return reinterpret_cast<GLYPHBITS*>(bits.data()); }
};

struct Instance {
  FT_Face face = nullptr;
  FontFile file;
  LONG emHeight = 0;
  LONG escapement = 0;
  LONG ascent = 0, descent = 0;
  ULONG uniq = 0;
  std::unordered_map<FT_UInt, std::unique_ptr<Glyph>> glyphs;
  ~Instance() {
    if (face) FT_Done_Face(face);
  }
  Glyph* Get(FT_UInt index);
};

Glyph* Instance::Get(FT_UInt index) {
  auto it = glyphs.find(index);
  if (it != glyphs.end()) return it->second.get();
  auto g = std::make_unique<Glyph>();
  LONG w = 0, h = 0, left = 0, top = 0;
  std::vector<uint8_t> rows;
  if (!FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO)) {
    FT_GlyphSlot slot = face->glyph;
    if (file.simulateBold) FT_GlyphSlot_Embolden(slot);
    if (file.simulateItalic) FT_GlyphSlot_Oblique(slot);
    if (!FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      w = slot->bitmap.width;
      h = slot->bitmap.rows;
      left = slot->bitmap_left;
      top = slot->bitmap_top;
      size_t rb = (w + 7) / 8;
      rows.assign(rb * h, 0);
      for (LONG y = 0; y < h; ++y) {
        const uint8_t* src = slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch;
        std::memcpy(rows.data() + y * rb, src, rb);
        if (w & 7) rows[y * rb + rb - 1] &= static_cast<uint8_t>(0xFF << (8 - (w & 7)));
      }
    }
    g->advance = FT_Vector{slot->advance.x, -slot->advance.y};
  }
  // An empty glyph (a space) is a 1 x 1 blank, as GDI hands them to drivers.
  if (w <= 0 || h <= 0) {
    w = h = 1;
    rows.assign(1, 0);
    left = top = 0;
  }
  g->bits.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(rows.size(), 4), 0);
  GLYPHBITS* gb = g->Bits();
  gb->ptlOrigin = POINTL{left, -top};
  gb->sizlBitmap = SIZEL{w, h};
  std::memcpy(g->bits.data() + offsetof(GLYPHBITS, aj), rows.data(), rows.size());
  g->def.pgb = gb;
  g->data.gdf = g->def;
  g->data.hg = index;
  g->data.fxD = static_cast<FIX>(std::lround(std::hypot(double(g->advance.x), double(g->advance.y)) / 4));
  g->data.rclInk = RECTL{left, -top, left + w, -top + h};
  Glyph* p = g.get();
  glyphs.emplace(index, std::move(g));
  return p;
}

struct InstanceKey {
  std::string path;
  int index;
  LONG em, esc;
  bool bold, italic;
  int cellAscent256;
  auto operator<=>(const InstanceKey&) const = default;
};

std::shared_ptr<Instance> GetInstance(const FontFile& f, LONG em, LONG esc) {
  static std::map<InstanceKey, std::shared_ptr<Instance>> cache;
  InstanceKey key{f.path, f.index, em, esc, f.simulateBold, f.simulateItalic, f.cellAscent256};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  FT_Library lib = Library();
  if (!lib) return nullptr;
  auto inst = std::make_shared<Instance>();
  if (FT_New_Face(lib, f.path.c_str(), f.index, &inst->face)) {
    inst->face = nullptr;
    return nullptr;
  }
  FT_Set_Pixel_Sizes(inst->face, 0, static_cast<FT_UInt>(em));
  double a = esc / 10.0 * 3.14159265358979323846 / 180.0;
  FT_Matrix m{static_cast<FT_Fixed>(std::lround(std::cos(a) * 65536)), static_cast<FT_Fixed>(std::lround(-std::sin(a) * 65536)),
              static_cast<FT_Fixed>(std::lround(std::sin(a) * 65536)), static_cast<FT_Fixed>(std::lround(std::cos(a) * 65536))};
  FT_Set_Transform(inst->face, esc ? &m : nullptr, nullptr);
  inst->file = f;
  inst->emHeight = em;
  inst->escapement = esc;
  if (f.cellAscent256 > 0) {
    inst->ascent = static_cast<LONG>(std::lround(em * f.cellAscent256 / 256.0));
    inst->descent = em - inst->ascent;
  } else {
    inst->ascent = static_cast<LONG>((inst->face->size->metrics.ascender + 63) >> 6);
    inst->descent = static_cast<LONG>((-inst->face->size->metrics.descender + 63) >> 6);
  }
  inst->uniq = NextUniq();
  cache.emplace(key, inst);
  return inst;
}

// What one string needs: its instances (the face and a fallback for missing characters),
// the glyph positions and the records handed out.
struct StringObject {
  STROBJ so{};
  FONTOBJ fo{};
  std::vector<GLYPHPOS> positions;
  std::u16string text;
  std::shared_ptr<Instance> main, fallback;
  std::map<HGLYPH, GLYPHDATA*> byHandle;
  bool enumerated = false;
};

constexpr HGLYPH kFallbackBit = 0x80000000u;

std::map<const STROBJ*, std::unique_ptr<StringObject>>& Strings() {
  static std::map<const STROBJ*, std::unique_ptr<StringObject>> m;
  return m;
}
std::map<const FONTOBJ*, StringObject*>& FontsOfStrings() {
  static std::map<const FONTOBJ*, StringObject*> m;
  return m;
}

// Cosine and sine of an escapement in tenths of a degree; quarter turns exactly, so that a
// turned box has whole-pixel edges wherever its origin lies (sin 180 degrees is not 0 in
// doubles, and the few ulps it leaves move a floor or ceiling by a pixel for small origins).
void TurnOf(LONG escapement, double* ca, double* sa) {
  const LONG esc = ((escapement % 3600) + 3600) % 3600;
  static const double kQuarter[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  if (esc % 900 == 0) {
    *ca = kQuarter[esc / 900][0];
    *sa = kQuarter[esc / 900][1];
    return;
  }
  const double a = esc / 10.0 * 3.14159265358979323846 / 180.0;
  *ca = std::cos(a);
  *sa = std::sin(a);
}

bool Layout(const TextRequest& r, StringObject* s, LONG* ascent, LONG* descent, int64_t* advance26) {
  if (r.emHeight <= 0 || r.emHeight > 20000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  FontFile f;
  if (!ResolveFont(r.face, r.weight, r.italic, &f)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  LONG esc = ((r.escapement % 3600) + 3600) % 3600;
  s->main = GetInstance(f, r.emHeight, esc);
  if (!s->main) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  FontFile cjk;
  if (ResolveFont(u"WenQuanYi Zen Hei", r.weight, r.italic, &cjk) && cjk.path != f.path)
    s->fallback = GetInstance(cjk, r.emHeight, esc);
  *ascent = s->main->ascent;
  *descent = s->main->descent;
  double a = esc / 10.0 * 3.14159265358979323846 / 180.0;
  int64_t penX = int64_t(r.origin.x) * 64, penY = int64_t(r.origin.y) * 64, along = 0;
  // Code units, with surrogate pairs joined.
  for (size_t i = 0; i < r.text.size(); ++i) {
    char32_t c = r.text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < r.text.size() && r.text[i + 1] >= 0xDC00 && r.text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (r.text[i + 1] - 0xDC00);
      ++i;
    }
    Instance* inst = s->main.get();
    HGLYPH tag = 0;
    FT_UInt gi = FT_Get_Char_Index(inst->face, c);
    if (!gi && s->fallback) {
      FT_UInt fgi = FT_Get_Char_Index(s->fallback->face, c);
      if (fgi) inst = s->fallback.get(), gi = fgi, tag = kFallbackBit;
    }
    Glyph* g = inst->Get(gi);
    GLYPHPOS pos{};
    pos.hg = gi | tag;
    pos.pgdf = &g->def;
    pos.ptl = POINTL{static_cast<LONG>((penX + 32) >> 6), static_cast<LONG>((penY + 32) >> 6)};
    s->positions.push_back(pos);
    s->byHandle[pos.hg] = &g->data;
    int64_t stepX = g->advance.x, stepY = g->advance.y;
    if (r.dx) {
      double d = r.dx[s->positions.size() - 1] * 64.0;
      stepX = std::llround(d * std::cos(a));
      stepY = std::llround(-d * std::sin(a));
    }
    penX += stepX;
    penY += stepY;
    along += r.dx ? int64_t(r.dx[s->positions.size() - 1]) * 64 : std::llround(std::hypot(double(stepX), double(stepY)));
  }
  *advance26 = along;
  return true;
}

}  // namespace

bool MeasureText(const TextRequest& request, TextMetricsPx* out) {
  std::lock_guard lock(g_ftMutex);
  StringObject s;
  LONG asc, desc;
  int64_t adv;
  if (!Layout(request, &s, &asc, &desc, &adv)) return false;
  out->ascent = asc;
  out->descent = desc;
  out->advance = static_cast<LONG>((adv + 32) >> 6);
  return true;
}

STROBJ* CreateStringObject(const TextRequest& request, FONTOBJ** font) {
  std::lock_guard lock(g_ftMutex);
  auto s = std::make_unique<StringObject>();
  LONG asc, desc;
  int64_t adv;
  if (!Layout(request, s.get(), &asc, &desc, &adv)) return nullptr;
  s->text = request.text;
  s->so.cGlyphs = static_cast<ULONG>(s->positions.size());
  s->so.flAccel = (request.escapement % 3600 == 0) ? SO_HORIZONTAL : 0;
  s->so.pgp = s->positions.data();
  s->so.pwszOrg = s->text.data();
  // The rotated text cell: origin to advance along the baseline, ascent above, descent below.
  double ca, sa;
  TurnOf(request.escapement, &ca, &sa);
  const double len = adv / 64.0;
  double corners[4][2] = {{0, double(-asc)}, {len, double(-asc)}, {len, double(desc)}, {0, double(desc)}};
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (auto& c : corners) {
    // Text axes (along, down) to device axes (x right, y down), turned counter-clockwise.
    double x = request.origin.x + c[0] * ca + c[1] * sa;
    double y = request.origin.y - c[0] * sa + c[1] * ca;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  s->so.rclBkGround = RECTL{static_cast<LONG>(std::floor(minX)), static_cast<LONG>(std::floor(minY)),
                            static_cast<LONG>(std::ceil(maxX)), static_cast<LONG>(std::ceil(maxY))};
  ULONG cxMax = 0;
  for (auto& p : s->positions) cxMax = std::max<ULONG>(cxMax, p.pgdf->pgb->sizlBitmap.cx);
  s->fo.iUniq = s->main->uniq;
  s->fo.cxMax = cxMax;
  s->fo.flFontType = FO_TYPE_TRUETYPE | (s->main->file.simulateBold ? FO_SIM_BOLD : 0) |
                     (s->main->file.simulateItalic ? FO_SIM_ITALIC : 0) |
                     (s->main->file.path.find("wqy") != std::string::npos || s->main->file.path.find("uming") != std::string::npos
                          ? FO_DBCS_FONT
                          : 0);
  s->fo.iTTUniq = s->main->uniq;
  s->fo.iFile = s->main->uniq;
  s->fo.ulStyleSize = static_cast<ULONG>(request.emHeight);
  STROBJ* p = &s->so;
  if (font) *font = &s->fo;
  FontsOfStrings()[&s->fo] = s.get();
  Strings()[p] = std::move(s);
  return p;
}

void DeleteStringObject(STROBJ* pstro) {
  std::lock_guard lock(g_ftMutex);
  auto it = Strings().find(pstro);
  if (it == Strings().end()) return;
  FontsOfStrings().erase(&it->second->fo);
  Strings().erase(it);
}

}  // namespace winplat::engine

using namespace winplat::engine;

ENGAPI VOID APIENTRY STROBJ_vEnumStart(STROBJ* pstro) {
  std::lock_guard lock(g_ftMutex);
  auto it = Strings().find(pstro);
  if (it != Strings().end()) it->second->enumerated = false;
}

ENGAPI BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  if (!pc || !ppgpos) return FALSE;
  std::lock_guard lock(g_ftMutex);
  auto it = Strings().find(pstro);
  if (it == Strings().end() || it->second->enumerated) {
    *pc = 0;
    *ppgpos = nullptr;
    return FALSE;
  }
  // Every glyph comes in the one batch: the bitmaps are already rendered and cached.
  it->second->enumerated = true;
  *pc = it->second->so.cGlyphs;
  *ppgpos = it->second->positions.data();
  return FALSE;
}

ENGAPI BOOL APIENTRY STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return STROBJ_bEnum(pstro, pc, ppgpos);
}

ENGAPI DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ* /*pstro*/) { return 1200; }  // the strings are UTF-16

ENGAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  if (iMode != FO_GLYPHBITS || cGlyph < 1 || !phg || !ppvGlyph) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(g_ftMutex);
  auto it = FontsOfStrings().find(pfo);
  if (it == FontsOfStrings().end()) return 0;
  auto g = it->second->byHandle.find(phg[0]);
  if (g == it->second->byHandle.end()) return 0;
  *ppvGlyph = g->second;
  return 1;
}

ENGAPI XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* /*pfo*/) { return nullptr; }
