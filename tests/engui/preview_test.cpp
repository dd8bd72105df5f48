// The page preview's geometry, picture and raster operation for a device mode, the paper
// size it is drawn from, and the collate pictures.
#include <functional>

#include "basic_page.h"
#include "core_fixture.h"
#include "page_preview.h"

using namespace enguitest;

namespace {

// These tests call the preview functions directly on ui_'s working device mode; no sheet is
// opened.
class Preview : public CoreTest {};

// The fields give, in order, the paper id, orientation, pages per sheet, page order, poster,
// rotate and mirror. In the cases, 9 is DMPAPER_A4, 1 is DMPAPER_LETTER, and orientation 1 is
// portrait and 2 is landscape.
struct Layout {
  short paper, orientation;
  DWORD pages, order, poster, rotate, mirror;
};

TEST_F(Preview, GeometryAndPictureFollowPaperOrientationAndLayout) {
  struct Case {
    const char* name;
    Layout in;
    RECT target;  // x, y, width, height
    UINT picture;
    SIZE pictureSize;
  } cases[] = {
      {"A4 portrait", {9, 1, 1, 1, 0, 0, 0}, {43, 30, 64, 90}, 1052, {64, 90}},
      {"A4 landscape", {9, 2, 1, 1, 0, 0, 0}, {30, 43, 90, 64}, 1053, {90, 64}},
      {"A4 landscape 2-up keeps the portrait shape", {9, 2, 2, 1, 0, 0, 0}, {43, 30, 64, 90}, 1037, {64, 90}},
      {"A4 portrait 2-up turns the sheet", {9, 1, 2, 3, 0, 0, 0}, {30, 43, 90, 64}, 1051, {90, 64}},
      {"Letter portrait 4-up order 2 mirrored", {1, 1, 4, 2, 0, 0, 1}, {42, 33, 66, 84}, 1071, {64, 90}},
      {"portrait poster rotated and mirrored", {9, 1, 1, 1, 1, 1, 1}, {43, 30, 64, 90}, 557, {64, 90}},
      {"landscape poster rotated", {9, 2, 1, 1, 1, 1, 0}, {30, 43, 90, 64}, 533, {90, 64}},
      {"portrait 2-up rotated", {9, 1, 2, 1, 0, 1, 0}, {30, 43, 90, 64}, 537, {90, 64}},
      {"portrait 9-up order 4, both", {9, 1, 9, 4, 0, 1, 1}, {43, 30, 64, 90}, 550, {64, 90}},
      {"landscape 9-up order 2 mirrored", {9, 2, 9, 2, 0, 0, 1}, {30, 43, 90, 64}, 1057, {90, 64}},
      {"landscape 4-up order 4 rotated", {9, 2, 4, 4, 0, 1, 0}, {30, 43, 90, 64}, 516, {90, 64}},
      {"landscape 2-up order 3, any order alike", {9, 2, 2, 3, 0, 0, 1}, {43, 30, 64, 90}, 1061, {64, 90}},
      {"an order outside 1..4 takes order 1", {9, 1, 4, 7, 0, 0, 0}, {43, 30, 64, 90}, 1046, {64, 90}},
      {"poster with pages per sheet 4 is 4-up", {9, 1, 4, 1, 1, 0, 0}, {43, 30, 64, 90}, 1046, {64, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the defaults, so fields set by an earlier case do not carry over.
    SetDefaultDevmode(&ui_.UiWorkDevMode, u"Hadrel RV4400");
    Public().dmPaperSize = c.in.paper;
    Public().dmOrientation = c.in.orientation;
    Private().PagesPerSheet = c.in.pages;
    Private().PageOrder = c.in.order;
    Private().Poster = c.in.poster;
    Private().Rotate180 = c.in.rotate;
    Private().Mirror = c.in.mirror;
    PREVIEW_LAYOUT l{};
    GetPreviewLayout(&ui_.UiWorkDevMode, &l);
    // The target is centred on (75, 75). A4 portrait at 64 by 90 gives 75-32=43 and 75-45=30, and
    // Letter at 66 by 84 gives 42 and 33. The picture size keeps A4's shape even for Letter.
    EXPECT_EQ(l.TargetX, c.target.left);
    EXPECT_EQ(l.TargetY, c.target.top);
    EXPECT_EQ(l.TargetWidth, c.target.right);
    EXPECT_EQ(l.TargetHeight, c.target.bottom);
    EXPECT_EQ(l.PictureId, c.picture);
    EXPECT_EQ(l.PictureWidth, c.pictureSize.cx);
    EXPECT_EQ(l.PictureHeight, c.pictureSize.cy);
  }
}

TEST_F(Preview, CustomSizesAreDrawnAsCarriedAndCappedAt130Pixels) {
  struct Case {
    short paper, width, length;
    int w, h;
  } cases[] = {
      {256, 2970, 4200, 90, 128},  // 127 raised to even
      {256, 4290, 4290, 130, 130},
      {256, 5000, 6000, 130, 130},
      {300, 1000, 1480, 30, 44},   // a custom form id above 266
      {0, 2100, 2970, 64, 90},     // no paper id: the size carried, as for 256
  };
  // The expected sizes fit one pixel per 33 tenths of a millimetre, truncated and raised to an
  // even number, with 130 as the limit. For example, 4200/33 gives 127, which rises to 128, and
  // 2970/33 gives 90.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paper << " " << c.width << "x" << c.length);
    Public().dmPaperSize = c.paper;
    Public().dmPaperWidth = c.width;
    Public().dmPaperLength = c.length;
    Public().dmOrientation = DMORIENT_PORTRAIT;
    PREVIEW_LAYOUT l{};
    GetPreviewLayout(&ui_.UiWorkDevMode, &l);
    EXPECT_EQ(l.TargetWidth, c.w);
    EXPECT_EQ(l.TargetHeight, c.h);
    // Both sizes are even, so the halves are exact. A width of 90 gives x = 75-45 = 30.
    EXPECT_EQ(l.TargetX, 75 - c.w / 2);
    EXPECT_EQ(l.TargetY, 75 - c.h / 2);
  }
}

TEST_F(Preview, EveryPaperIdGivesADefinedSize) {
  // Listed ids come from the Paper page's list in 0.1 mm; ids nowhere get a defined size.
  Public().dmPaperWidth = 1234;
  Public().dmPaperLength = 4321;
  int width = -1, length = -1;
  Public().dmPaperSize = DMPAPER_A4;
  GetDevmodePaperSize(&Public(), &width, &length);
  EXPECT_EQ(width, 2100);
  EXPECT_EQ(length, 2970);
  // None of these ids is a listed paper. The test requires only that a positive size comes back,
  // not any particular size.
  for (short id : {short(200), short(255), short(-3)}) {
    SCOPED_TRACE(id);
    width = length = -1;
    Public().dmPaperSize = id;
    GetDevmodePaperSize(&Public(), &width, &length);
    EXPECT_GT(width, 0);
    EXPECT_GT(length, 0);
  }
}

TEST_F(Preview, EconomyAndInvertChooseTheRasterOperation) {
  struct Case {
    DWORD economy, invert, rop;
  } cases[] = {{0, 0, SRCCOPY}, {1, 0, SRCPAINT}, {0, 1, NOTSRCCOPY}, {1, 1, SRCINVERT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "economy " << c.economy << " invert " << c.invert);
    Private().Economy = c.economy;
    Private().Invert = c.invert;
    PREVIEW_LAYOUT l{};
    GetPreviewLayout(&ui_.UiWorkDevMode, &l);
    EXPECT_EQ(l.Rop, c.rop);
  }
}

TEST_F(Preview, CollateAndReverseChooseMaskAndPicture) {
  struct Case {
    short collate;
    DWORD reverse;
    UINT mask, picture;
  } cases[] = {{1, 1, 4003, 4001}, {1, 0, 4003, 4010}, {0, 1, 4004, 4002}, {0, 0, 4004, 4005}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "collate " << c.collate << " reverse " << c.reverse);
    Public().dmCollate = c.collate;
    Private().ReverseOrder = c.reverse;
    UINT mask = 0, picture = 0;
    // Both ids are written through the pointers; the zero starting values show that a field was
    // really written.
    CollatePictureIds(&ui_.UiWorkDevMode, &mask, &picture);
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(picture, c.picture);
  }
}

}  // namespace
