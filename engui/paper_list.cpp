/*
 * Fixed tables behind the Paper page's combo boxes, each row pairing a string id with a device
 * mode value, and size rows also with a width and length in 0.001 mm. The page indexes these
 * arrays by combo entry, so row order is entry order.
 */
#include "paper_list.h"

const UI_PAPER UiPaperList[UI_PAPER_COUNT] = {
    {1000, DMPAPER_LETTER, 215900, 279400}, {1001, DMPAPER_A4, 210000, 297000}, {1002, DMPAPER_LEGAL, 215900, 355600},
    {1003, DMPAPER_A5, 148000, 210000},     {1004, DMPAPER_B5, 182000, 257000}, {1005, DMPAPER_B4, 257000, 364000},
    {1006, DMPAPER_A3, 297000, 420000},     {1008, 43, 100000, 148000},        {1009, 69, 148000, 200000},
    {1010, 260, 135000, 195000},            {1011, 262, 195000, 270000},       {1012, 264, 270000, 390000},
    {1021, 91, 105000, 235000},
};

const UI_CHOICE UiSourceList[UI_SOURCE_COUNT] = {{1133, 7}, {1130, 4}, {1131, 14}};

const UI_CHOICE UiMediaList[UI_MEDIA_COUNT] = {{1180, 1}, {1181, 257}, {1182, 2}, {1184, 259}, {1187, 262}};

// A linear search where the first row with the id wins; null means a custom or unlisted size.
const UI_PAPER* FindUiPaper(SHORT paperSize) {
  for (const UI_PAPER& p : UiPaperList)
    if (p.PaperSize == paperSize) return &p;
  return nullptr;
}
