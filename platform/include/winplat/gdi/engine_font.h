// Fonts for GDI and the engine: the table mapping Windows face names to installed font
// files, metrics, and the STROBJ/FONTOBJ records built from a string, with glyph bitmaps
// rendered by FreeType in mono mode and cached per font instance.
#pragma once

#include <win/winddi.h>

#include <string>
#include <string_view>
#include <vector>

namespace winplat::engine {

#define RV_ANSI_CHARSET 0
#define RV_GB2312_CHARSET 134

// A face that EnumFontFamilies reports.
struct FontFace {
  std::u16string name;
  BYTE charSet = RV_ANSI_CHARSET;
  BYTE pitchAndFamily = 0;  // FF_* | *_PITCH as in LOGFONT
  bool fixedPitch = false;
};
// Only faces whose font files are installed are listed.
const std::vector<FontFace>& FontFaces();

// The file behind a face name (case-insensitive); unknown names fall back to the sans face.
struct FontFile {
  std::string path;
  int index = 0;
  bool simulateBold = false;
  bool simulateItalic = false;
  int cellAscent256 = 0;  // the face's fixed cell (ascent in 1/256 em, no leading); 0: the file's
};
bool ResolveFont(std::u16string_view face, LONG weight, bool italic, FontFile* out);

struct TextRequest {
  std::u16string face;
  LONG emHeight = 12;     // pixels
  LONG weight = 400;
  bool italic = false;
  LONG escapement = 0;    // tenths of a degree, counter-clockwise
  std::u16string text;
  POINTL origin{0, 0};    // start of the baseline, device pixels
  const LONG* dx = nullptr;  // optional advance per character, pixels along the baseline
};

struct TextMetricsPx {
  LONG ascent = 0, descent = 0;  // above and below the baseline
  LONG advance = 0;              // along the baseline, whole string
};
bool MeasureText(const TextRequest& request, TextMetricsPx* out);

// Builds the records EngTextOut and DrvTextOut take; rclBkGround is the bounding box of the
// (rotated) text cell, origin to advance and ascent to descent. Null on failure.
STROBJ* CreateStringObject(const TextRequest& request, FONTOBJ** font);
void DeleteStringObject(STROBJ* pstro);  // the FONTOBJ goes with it

}  // namespace winplat::engine
