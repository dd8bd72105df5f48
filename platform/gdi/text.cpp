// Text: fonts realised at device size through the engine's font table, TextOut and
// ExtTextOut with alignment, clipping and opaque boxes, extents, metrics and enumeration.
#include <winplat/gdi/gdi_render.h>
#include <winplat/gdi/engine_font.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>

#include <cmath>
#include <cstring>

using namespace winplat;
using namespace winplat::gdi;

namespace {

struct Realized {
  engine::TextRequest request;  // face, size, weight, style, escapement
};

std::u16string FaceOf(const LOGFONTW& f) {
  std::u16string face(WideView(f.lfFaceName));
  return face.empty() ? u"Arial" : face;
}

// The font selected into the DC at its size in device pixels.
engine::TextRequest Realize(const DeviceContext& dc) {
  const LOGFONTW& f = dc.state.font->font;
  engine::TextRequest r;
  r.face = FaceOf(f);
  r.weight = f.lfWeight ? f.lfWeight : FW_NORMAL;
  r.italic = f.lfItalic != 0;
  r.escapement = f.lfEscapement;
  double scale = dc.ScaleY();
  double em;
  if (f.lfHeight < 0) {
    em = -f.lfHeight * scale;
  } else if (f.lfHeight > 0) {
    // A positive height is the cell (ascent plus descent); the em is a part of it.
    engine::TextRequest probe = r;
    probe.emHeight = 1000;
    probe.escapement = 0;
    probe.text = u"x";
    engine::TextMetricsPx m;
    double cell = engine::MeasureText(probe, &m) && m.ascent + m.descent > 0 ? m.ascent + m.descent : 1150;
    em = f.lfHeight * scale * 1000 / cell;
  } else {
    em = dc.Caps(LOGPIXELSY) * 12.0 / 72.0;
  }
  r.emHeight = std::max<LONG>(1, static_cast<LONG>(std::lround(em)));
  return r;
}

bool Measure(const DeviceContext& dc, std::u16string_view text, engine::TextMetricsPx* m, const LONG* dx = nullptr) {
  engine::TextRequest r = Realize(dc);
  r.escapement = 0;
  r.text = std::u16string(text);
  r.dx = dx;
  if (text.empty()) {
    r.text = u" ";
    if (!engine::MeasureText(r, m)) return false;
    m->advance = 0;
    return true;
  }
  return engine::MeasureText(r, m);
}

BOOL TextOutCommon(HDC hdc, int x, int y, UINT options, const RECT* rect, std::u16string_view text, const INT* dx) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  DcState& s = dc->state;
  engine::Region clip = EffectiveClip(*dc);
  std::optional<RECTL> box;
  if (rect && (options & (ETO_CLIPPED | ETO_OPAQUE))) {
    POINT a = dc->ToDevice(rect->left, rect->top), b = dc->ToDevice(rect->right, rect->bottom);
    box = RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  if (box && (options & ETO_CLIPPED)) clip = engine::IntersectRegion(clip, *box);
  if (text.empty()) {
    // Only the opaque box.
    if (!box || !(options & ETO_OPAQUE)) return TRUE;
    BrushDesc b;
    b.hollow = false;
    b.spec.color = s.bkColor;
    engine::Region area = engine::IntersectRegion(EffectiveClip(*dc), *box);
    return dc->Submit(BltOperation(*box, nullptr, POINTL{0, 0}, nullptr, b, POINTL{0, 0}, 0xF0, area));
  }
  TextJob job;
  engine::TextRequest r = Realize(*dc);
  job.face = r.face;
  job.emHeight = r.emHeight;
  job.weight = r.weight;
  job.italic = r.italic;
  job.escapement = r.escapement;
  job.text = std::u16string(text);
  if (dx) {
    double sx = dc->ScaleX();
    for (size_t i = 0; i < text.size(); ++i) job.dx.push_back(static_cast<LONG>(std::lround(dx[i] * sx)));
  }
  engine::TextMetricsPx m;
  if (!Measure(*dc, text, &m, job.dx.empty() ? nullptr : job.dx.data())) return FALSE;
  // Reference point to baseline start by the alignment, along the (turned) baseline.
  POINT ref = (s.textAlign & TA_UPDATECP) ? s.position : POINT{x, y};
  double px, py;
  dc->PageToDevice().Apply(ref.x, ref.y, &px, &py);
  double angle = r.escapement * M_PI / 1800.0;
  double ux = std::cos(angle), uy = -std::sin(angle);  // along the baseline, device y down
  double vx = -uy, vy = ux;                             // towards the descent
  UINT vert = s.textAlign & TA_BASELINE, horz = s.textAlign & TA_CENTER;
  double along = horz == TA_RIGHT ? -m.advance : horz == TA_CENTER ? -m.advance / 2.0 : 0;
  double down = vert == TA_BASELINE ? 0 : vert == TA_BOTTOM ? -m.descent : m.ascent;
  double ox = px + along * ux + down * vx, oy = py + along * uy + down * vy;
  job.origin = POINTL{static_cast<LONG>(std::floor(ox + 0.5)), static_cast<LONG>(std::floor(oy + 0.5))};
  job.color = s.textColor;
  job.bkColor = s.bkColor;
  job.rop2 = R2_COPYPEN;
  job.opaque = s.bkMode == OPAQUE && !(box && (options & ETO_OPAQUE));
  if (box && (options & ETO_OPAQUE)) job.opaqueRect = box;
  if (s.textAlign & TA_UPDATECP) {
    // The position moves by the advance in logical units, unless right-aligned.
    double lx = m.advance / std::max(1e-9, dc->ScaleX());
    if (horz == TA_LEFT) s.position.x += static_cast<LONG>(std::lround(lx * std::cos(angle)));
  }
  return dc->Submit(TextOperation(std::move(job), clip));
}

void FillMetrics(const DeviceContext& dc, TEXTMETRICW* tm) {
  engine::TextRequest r = Realize(dc);
  engine::TextMetricsPx cell{}, x{}, w{};
  std::memset(tm, 0, sizeof *tm);
  Measure(dc, u"x", &x);
  Measure(dc, u"W", &w);
  cell = x;
  double sy = std::max(1e-9, dc.ScaleY()), sx = std::max(1e-9, dc.ScaleX());
  tm->tmAscent = static_cast<LONG>(std::lround(cell.ascent / sy));
  tm->tmDescent = static_cast<LONG>(std::lround(cell.descent / sy));
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - static_cast<LONG>(std::lround(r.emHeight / sy)));
  tm->tmAveCharWidth = static_cast<LONG>(std::lround(x.advance / sx));
  tm->tmMaxCharWidth = static_cast<LONG>(std::lround(w.advance / sx));
  tm->tmWeight = r.weight;
  tm->tmDigitizedAspectX = dc.Caps(LOGPIXELSX);
  tm->tmDigitizedAspectY = dc.Caps(LOGPIXELSY);
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = r.italic ? 1 : 0;
  const LOGFONTW& f = dc.state.font->font;
  tm->tmUnderlined = f.lfUnderline;
  tm->tmStruckOut = f.lfStrikeOut;
  bool fixed = false;
  BYTE family = FF_SWISS, charSet = f.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : f.lfCharSet;
  for (const auto& face : engine::FontFaces())
    if (EqualsNoCase(face.name, r.face)) {
      fixed = face.fixedPitch;
      family = face.pitchAndFamily & 0xF0;
      if (f.lfCharSet == DEFAULT_CHARSET) charSet = face.charSet;
      break;
    }
  // The pitch bit is set for variable-pitch fonts, as Windows reports it.
  tm->tmPitchAndFamily = static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH));
  tm->tmCharSet = charSet;
}

}  // namespace

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  if (!text && count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TextOutCommon(hdc, x, y, options, rect, std::u16string_view(text ? text : u"", text ? count : 0), dx);
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  if (count < 0 || (!text && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!size || count < 0 || (!text && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  engine::TextMetricsPx m;
  if (!Measure(*dc, std::u16string_view(text ? text : u"", count), &m)) return FALSE;
  size->cx = static_cast<LONG>(std::lround(m.advance / std::max(1e-9, dc->ScaleX())));
  size->cy = static_cast<LONG>(std::lround((m.ascent + m.descent) / std::max(1e-9, dc->ScaleY())));
  return TRUE;
}

BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint32W(hdc, text, count, size);
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!tm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FillMetrics(*dc, tm);
  return TRUE;
}

int WINAPI GetTextFaceW(HDC hdc, int count, LPWSTR face) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  std::u16string name = FaceOf(dc->state.font->font);
  if (!face) return static_cast<int>(name.size() + 1);
  if (count <= 0) return 0;
  size_t n = std::min<size_t>(name.size(), count - 1);
  std::memcpy(face, name.data(), n * sizeof(WCHAR));
  face[n] = 0;
  return static_cast<int>(n);
}

namespace {

// Reports each installed face (of the family and character set asked for) once.
int Enumerate(HDC hdc, std::u16string_view family, BYTE charSet,
              const std::function<int(const ENUMLOGFONTEXW&, const NEWTEXTMETRICEXW&)>& report) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  int result = 1;
  for (const auto& face : engine::FontFaces()) {
    if (!family.empty() && !EqualsNoCase(face.name, family)) continue;
    if (charSet != DEFAULT_CHARSET && face.charSet != charSet) continue;
    ENUMLOGFONTEXW elf{};
    LOGFONTW& lf = elf.elfLogFont;
    size_t n = std::min<size_t>(face.name.size(), LF_FACESIZE - 1);
    std::copy(face.name.begin(), face.name.begin() + n, lf.lfFaceName);
    std::copy(face.name.begin(), face.name.begin() + n, elf.elfFullName);
    const char16_t regular[] = u"Regular";
    std::copy(regular, regular + 7, elf.elfStyle);
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = face.charSet;
    lf.lfPitchAndFamily = face.pitchAndFamily;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    NEWTEXTMETRICEXW tm{};
    // Metrics at the enumeration size, measured in a scratch DC with the face selected.
    HDC scratch = CreateCompatibleDC(hdc);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(scratch, font);
    GetTextMetricsW(scratch, &tm.ntmTm.tm);
    SelectObject(scratch, old);
    DeleteObject(font);
    DeleteDC(scratch);
    tm.ntmTm.tm.tmCharSet = face.charSet;
    tm.ntmTm.ntmSizeEM = 2048;
    tm.ntmTm.ntmCellHeight = static_cast<UINT>(tm.ntmTm.tm.tmHeight);
    tm.ntmTm.ntmAvgWidth = static_cast<UINT>(tm.ntmTm.tm.tmAveCharWidth);
    result = report(elf, tm);
    if (!result) break;
  }
  return result;
}

}  // namespace

int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM lParam, DWORD) {
  if (!font || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Enumerate(hdc, WideView(font->lfFaceName), font->lfCharSet,
                   [&](const ENUMLOGFONTEXW& elf, const NEWTEXTMETRICEXW& tm) {
                     return proc(&elf.elfLogFont, &tm.ntmTm.tm, TRUETYPE_FONTTYPE, lParam);
                   });
}

int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Enumerate(hdc, WideView(family), DEFAULT_CHARSET, [&](const ENUMLOGFONTEXW& elf, const NEWTEXTMETRICEXW& tm) {
    return proc(&elf.elfLogFont, &tm.ntmTm.tm, TRUETYPE_FONTTYPE, lParam);
  });
}

