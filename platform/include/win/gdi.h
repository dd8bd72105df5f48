// GDI: objects, device contexts, drawing and printing, as <wingdi.h> gives a Windows program.
#pragma once

#include <win/base.h>
#include <win/bitmap.h>
#include <win/devmode.h>
#include <win/error.h>
#include <win/winddi.h>  // LOGFONT, stretch modes, R2_*, HS_*, DT_* are shared with the DDI

#ifndef GDI_ERROR
#define GDI_ERROR (0xFFFFFFFFL)
#endif
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)
#define CLR_INVALID 0xFFFFFFFF

// ---- Objects ---------------------------------------------------------------------------------
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

// Fonts.
#define LF_FULLFACESIZE 64
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;

typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;

typedef struct tagNEWTEXTMETRICW {
  TEXTMETRICW tm;  // the TEXTMETRICW members, in their order
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
} NEWTEXTMETRICW, *PNEWTEXTMETRICW;

typedef struct tagFONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
} FONTSIGNATURE, *PFONTSIGNATURE;

typedef struct tagNEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXW;

typedef struct tagENUMLOGFONTW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
} ENUMLOGFONTW, *LPENUMLOGFONTW;

typedef struct tagENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
} ENUMLOGFONTEXW, *LPENUMLOGFONTEXW;

typedef struct tagENUMLOGFONTEXA {
  LOGFONTA elfLogFont;
  BYTE elfFullName[LF_FULLFACESIZE];
  BYTE elfStyle[LF_FACESIZE];
  BYTE elfScript[LF_FACESIZE];
} ENUMLOGFONTEXA, *LPENUMLOGFONTEXA;

typedef struct tagENUMLOGFONTA {
  LOGFONTA elfLogFont;
  BYTE elfFullName[LF_FULLFACESIZE];
  BYTE elfStyle[LF_FACESIZE];
} ENUMLOGFONTA, *LPENUMLOGFONTA;

typedef struct tagNEWTEXTMETRICA {
  TEXTMETRICA tm;  // the TEXTMETRICA members, in their order
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
} NEWTEXTMETRICA, *PNEWTEXTMETRICA;

typedef struct tagNEWTEXTMETRICEXA {
  NEWTEXTMETRICA ntmTm;
  FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXA;

typedef int(CALLBACK* FONTENUMPROCW)(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD fontType, LPARAM lParam);
typedef int(CALLBACK* FONTENUMPROCA)(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD fontType, LPARAM lParam);

// ---- Device-context attributes ---------------------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2

#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

#define GM_COMPATIBLE 1
#define GM_ADVANCED 2
#define MWT_IDENTITY 1
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

typedef struct tagXFORM {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
} XFORM, *PXFORM, *LPXFORM;

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define TA_MASK (TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING)

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010

#define ALTERNATE 1
#define WINDING 2
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// Regions.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Ternary raster operations.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// GetDeviceCaps.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// ---- Printing --------------------------------------------------------------------------------
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19
#define GETTECHNOLOGY 20

#define SP_NOTREPORTED 0x4000
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

typedef struct _DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
} DOCINFOW, *LPDOCINFOW;

typedef struct _DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFOA, *LPDOCINFOA;

typedef BOOL(CALLBACK* ABORTPROC)(HDC hdc, int error);

// What the printer interface library's DrvDocumentEvent is told, and answers.
#ifndef DOCUMENTEVENT_STARTDOC
#define DOCUMENTEVENT_FIRST 1
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTDOCPRE 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ENDDOCPRE 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_LAST 15
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

typedef struct _DOCEVENT_CREATEDCPRE {
  PWSTR pszDriver;
  PWSTR pszDevice;
  PDEVMODEW pdm;
  BOOL bIC;
} DOCEVENT_CREATEDCPRE, *PDCEVENT_CREATEDCPRE;

typedef int(WINAPI* PFN_DrvDocumentEvent)(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                          PVOID pvOut);
#endif

// ---- Calls -----------------------------------------------------------------------------------
// Objects.
WINBASEAPI HPEN WINAPI CreatePen(int style, int width, COLORREF color);
WINBASEAPI HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);
WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINBASEAPI HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color);
WINBASEAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
WINBASEAPI HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
WINBASEAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);
WINBASEAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font);
WINBASEAPI HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font);
WINBASEAPI HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                    DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
WINBASEAPI HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                    DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
WINBASEAPI HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
WINBASEAPI HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bitmap);
WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height);
WINBASEAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                           DWORD offset);
WINBASEAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                         const BITMAPINFO* info, UINT usage);
WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE module, LPCWSTR name);
WINBASEAPI HBITMAP WINAPI LoadBitmapA(HINSTANCE module, LPCSTR name);
WINBASEAPI LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits);
WINBASEAPI int WINAPI GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
                                UINT usage);
WINBASEAPI HGDIOBJ WINAPI GetStockObject(int index);
WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ object);
WINBASEAPI int WINAPI GetObjectW(HANDLE object, int size, LPVOID buffer);
WINBASEAPI int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer);
WINBASEAPI DWORD WINAPI GetObjectType(HGDIOBJ object);
WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object);
WINBASEAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
WINBASEAPI COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color);

// Regions.
WINBASEAPI HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
WINBASEAPI HRGN WINAPI CreateRectRgnIndirect(const RECT* rect);
WINBASEAPI HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom);
WINBASEAPI HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fillMode);
WINBASEAPI int WINAPI CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
WINBASEAPI BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom);
WINBASEAPI int WINAPI OffsetRgn(HRGN region, int dx, int dy);
WINBASEAPI int WINAPI GetRgnBox(HRGN region, LPRECT rect);
WINBASEAPI BOOL WINAPI PtInRegion(HRGN region, int x, int y);
WINBASEAPI BOOL WINAPI EqualRgn(HRGN a, HRGN b);
WINBASEAPI BOOL WINAPI FillRgn(HDC hdc, HRGN region, HBRUSH brush);
WINBASEAPI BOOL WINAPI PaintRgn(HDC hdc, HRGN region);

// Device contexts.
WINBASEAPI HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devMode);
WINBASEAPI HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* devMode);
WINBASEAPI HDC WINAPI CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devMode);
WINBASEAPI HDC WINAPI CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* devMode);
WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC hdc);
WINBASEAPI BOOL WINAPI DeleteDC(HDC hdc);
WINBASEAPI HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* devMode);
WINBASEAPI HDC WINAPI ResetDCA(HDC hdc, const DEVMODEA* devMode);
WINBASEAPI int WINAPI SaveDC(HDC hdc);
WINBASEAPI BOOL WINAPI RestoreDC(HDC hdc, int saved);
WINBASEAPI int WINAPI GetDeviceCaps(HDC hdc, int index);

WINBASEAPI int WINAPI SetMapMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetMapMode(HDC hdc);
WINBASEAPI BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
WINBASEAPI BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT point);
WINBASEAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
WINBASEAPI BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT point);
WINBASEAPI BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
WINBASEAPI BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
WINBASEAPI BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old);
WINBASEAPI BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE size);
WINBASEAPI BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old);
WINBASEAPI BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE size);
WINBASEAPI int WINAPI SetGraphicsMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetGraphicsMode(HDC hdc);
WINBASEAPI BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* xform);
WINBASEAPI BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM xform);
WINBASEAPI BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* xform, DWORD mode);
WINBASEAPI BOOL WINAPI DPtoLP(HDC hdc, LPPOINT points, int count);
WINBASEAPI BOOL WINAPI LPtoDP(HDC hdc, LPPOINT points, int count);

WINBASEAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetTextColor(HDC hdc);
WINBASEAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetBkColor(HDC hdc);
WINBASEAPI int WINAPI SetBkMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetBkMode(HDC hdc);
WINBASEAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align);
WINBASEAPI UINT WINAPI GetTextAlign(HDC hdc);
WINBASEAPI int WINAPI SetROP2(HDC hdc, int rop2);
WINBASEAPI int WINAPI GetROP2(HDC hdc);
WINBASEAPI int WINAPI SetStretchBltMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetStretchBltMode(HDC hdc);
WINBASEAPI int WINAPI SetPolyFillMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetPolyFillMode(HDC hdc);
WINBASEAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
WINBASEAPI BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT point);
WINBASEAPI int WINAPI SetArcDirection(HDC hdc, int direction);
WINBASEAPI int WINAPI GetArcDirection(HDC hdc);
WINBASEAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old);
WINBASEAPI BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT point);

// Clipping (clip regions are kept in device coordinates).
WINBASEAPI int WINAPI SelectClipRgn(HDC hdc, HRGN region);
WINBASEAPI int WINAPI ExtSelectClipRgn(HDC hdc, HRGN region, int mode);
WINBASEAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI int WINAPI OffsetClipRgn(HDC hdc, int dx, int dy);
WINBASEAPI int WINAPI GetClipBox(HDC hdc, LPRECT rect);
WINBASEAPI int WINAPI GetClipRgn(HDC hdc, HRGN region);
WINBASEAPI BOOL WINAPI PtVisible(HDC hdc, int x, int y);

// Drawing.
WINBASEAPI BOOL WINAPI LineTo(HDC hdc, int x, int y);
WINBASEAPI BOOL WINAPI Polyline(HDC hdc, const POINT* points, int count);
WINBASEAPI BOOL WINAPI PolylineTo(HDC hdc, const POINT* points, DWORD count);
WINBASEAPI BOOL WINAPI PolyBezier(HDC hdc, const POINT* points, DWORD count);
WINBASEAPI BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* points, DWORD count);
WINBASEAPI BOOL WINAPI Polygon(HDC hdc, const POINT* points, int count);
WINBASEAPI BOOL WINAPI PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons);
WINBASEAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
WINBASEAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                           int yEnd);
WINBASEAPI BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                           int yEnd);
WINBASEAPI BOOL WINAPI Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                             int yEnd);
WINBASEAPI int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
WINBASEAPI int WINAPI FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
WINBASEAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
WINBASEAPI BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
WINBASEAPI BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                                  int wSrc, int hSrc, DWORD rop);
WINBASEAPI int WINAPI StretchDIBits(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc,
                                    int hSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
WINBASEAPI int WINAPI SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc,
                                        UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                                        UINT usage);
WINBASEAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
WINBASEAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y);

// Text.
WINBASEAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
WINBASEAPI BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
WINBASEAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                   const INT* dx);
WINBASEAPI BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                                   const INT* dx);
WINBASEAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
WINBASEAPI BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size);
WINBASEAPI BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR text, int count, LPSIZE size);
WINBASEAPI BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR text, int count, LPSIZE size);
WINBASEAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics);
WINBASEAPI BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics);
WINBASEAPI int WINAPI GetTextFaceW(HDC hdc, int count, LPWSTR face);
WINBASEAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam);
WINBASEAPI int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM lParam, DWORD flags);
WINBASEAPI int WINAPI EnumFontFamiliesExA(HDC hdc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM lParam, DWORD flags);
WINBASEAPI int WINAPI EnumFontFamiliesA(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam);
WINBASEAPI int WINAPI GetTextFaceA(HDC hdc, int count, LPSTR face);

// Printing.
WINBASEAPI int WINAPI StartDocW(HDC hdc, const DOCINFOW* doc);
WINBASEAPI int WINAPI StartDocA(HDC hdc, const DOCINFOA* doc);
WINBASEAPI int WINAPI EndDoc(HDC hdc);
WINBASEAPI int WINAPI AbortDoc(HDC hdc);
WINBASEAPI int WINAPI StartPage(HDC hdc);
WINBASEAPI int WINAPI EndPage(HDC hdc);
WINBASEAPI int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc);
WINBASEAPI int WINAPI Escape(HDC hdc, int escape, int cbIn, LPCSTR in, LPVOID out);
WINBASEAPI int WINAPI ExtEscape(HDC hdc, int escape, int cbIn, LPCSTR in, int cbOut, LPSTR out);

// The engine service a printer driver writes its output with: the spooler job of the DC.
ENGAPI BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID buf, DWORD cbBuf, LPDWORD pcWritten);
