// The Paper page's own lists of sizes, sources and media, with their rv442rc strings; the
// page preview measures papers by the size list too.
#pragma once

#include <win/windows.h>

typedef struct _UI_PAPER {
  UINT StringId;
  SHORT PaperSize;
  DWORD Width;   // 0.001 mm
  DWORD Length;  // 0.001 mm
} UI_PAPER;

typedef struct _UI_CHOICE {
  UINT StringId;
  SHORT Value;
} UI_CHOICE;

#define UI_PAPER_COUNT 13
#define UI_SOURCE_COUNT 3
#define UI_MEDIA_COUNT 5
// The list entries are loaded with at most this many characters.
#define UI_LIST_TEXT_CHARS 50

extern const UI_PAPER UiPaperList[UI_PAPER_COUNT];
extern const UI_CHOICE UiSourceList[UI_SOURCE_COUNT];
extern const UI_CHOICE UiMediaList[UI_MEDIA_COUNT];

// The row of a paper id in the size list, or null.
const UI_PAPER* FindUiPaper(SHORT paperSize);
