/*
 * Checks colour parsing and the helpers that draw, crop, scale and snapshot images, by looking at
 * single pixels or whole areas of the result. Sizes are given in points and pixels are counted
 * after multiplying by the scale, so most expectations depend on the screen scale set first or on
 * the scale of the source image.
 */
#include "talov7/support/drawing.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "talov7/support/image_util.hpp"
#include "talov7/support/location_manager.hpp"
#include "talov7/view/view.hpp"

namespace talov7 {
namespace {

using Pixel = Image::Pixel;

constexpr Pixel kClear{};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

/// Red, with a blue rectangle.
Image redWithBlue(Size size, Rect blue, double scale = 1) {
  return *ui::drawImage(size, scale, [&](ui::Painter& painter) {
    painter.fill(ui::Outline::rect({0, 0, size.width, size.height}), ui::colors::red);
    painter.fill(ui::Outline::rect(blue), ui::colors::blue);
  });
}

// Walks the pixels row by row with one index: the remainder by the width is the column, the
// quotient the row.
bool isAll(const Image& image, Pixel colour) {
  for (int i = 0; i < image.width() * image.height(); ++i) {
    if (image.pixel(i % image.width(), i / image.width()) != colour) return false;
  }
  return true;
}

TEST(Drawing, HexTextsBecomeColours) {
  const ui::Color orange = ui::Color::rgb(1, 128 / 255.0F, 0, 0.5);
  // Space around the text, one 0x and then one # are dropped, in that order. Characters after the
  // digits that aren't hex read as zero, so "FF80ZZ" gives blue 0.
  for (const char* text : {"#FF8000", "0xff8000", " #ff8000\n", "0X#FF8000", "FF80ZZ"}) {
    EXPECT_EQ(colorWithHexString(text, 0.5), orange) << text;
  }
  // Exactly six characters must remain. "#0XFF8000" fails because the prefix is looked for before
  // the # is removed.
  for (const char* text : {"", "  ", "#FFF", "FF8000AA", "#0XFF8000", "0xFFFF"}) {
    EXPECT_EQ(colorWithHexString(text), ui::colors::clear) << text;
  }
}

TEST(Drawing, RoundedImagesHaveTheScreensScale) {
  device::setScreen({.scale = 2});
  const Image capsule = kw_createRoundedImageWithColor(ui::colors::red, {60, 20}).value();
  EXPECT_EQ(capsule.width(), 120);
  // At scale 2 the ends are half circles of radius 20 pixels. Pixel (3, 3) is about 23 from the
  // centre (20, 20), thus outside, while column 22 is past the curve.
  EXPECT_EQ(capsule.pixel(3, 3), kClear);
  EXPECT_EQ(capsule.pixel(22, 0), kRed);
  EXPECT_EQ(capsule.pixel(118, 20), kRed);

  const Image square = kw_createImageWithColor(ui::colors::red, {40, 40}).value();
  EXPECT_TRUE(isAll(square, kRed));
  const Image softened = imageWithCornerRadius(square, 4).value();
  EXPECT_EQ(softened.pixel(0, 0), kClear);
  EXPECT_EQ(softened.pixel(3, 3), kRed);

  // The ring covers the radii 16 to 20.
  const Image ringed = kw_imageWithOriginalImage(square, ui::colors::blue, 4).value();
  // The centre is at 40 pixels. Row 1 is 38.5 pixels or 19.25 points away, row 6 is 16.75 points
  // and row 9 is 15.25, just inside the ring.
  EXPECT_EQ(ringed.pixel(40, 1), kBlue);
  EXPECT_EQ(ringed.pixel(40, 6), kBlue);
  EXPECT_EQ(ringed.pixel(40, 9), kRed);
  EXPECT_FALSE(kw_createRoundedImageWithColor(ui::colors::red, {0, 20}));
}

TEST(Drawing, ACropKeepsTheScaleAndStaysInsideTheImage) {
  const Image image = redWithBlue({100, 50}, {10, 10, 20, 20}, 2);
  const Image part = imageByCropToRect(image, {10, 10, 20, 20}).value();
  EXPECT_EQ(part.size(), (Size{20, 20}));
  EXPECT_EQ(part.width(), 40);
  EXPECT_TRUE(isAll(part, kBlue));

  // The rectangle is cut to the image: x runs from 90 to 100 and y from 0 to 5, however large the
  // width asked for.
  EXPECT_EQ(imageByCropToRect(image, {90, -5, 1e300, 10}).value().size(), (Size{10, 5}));
  for (const Rect empty : {Rect{10.2, 10, 0, 20}, {100, 0, 5, 5}, {NAN, 0, 5, 5}}) {
    EXPECT_FALSE(imageByCropToRect(image, empty));
  }
}

TEST(Drawing, ScalingLeavesNoSeamAndSquaresComeFromTheMiddle) {
  const Image third = KWImageUtil::scaleToSize(redWithBlue({256, 192}, {}, 2), {256 / 3.0, 64}).value();
  // A width of 85.33 rounds up to 86. The picture must fill the last column too, or a
  // third-covered seam would show there.
  EXPECT_EQ(third.size(), (Size{86, 64}));
  EXPECT_TRUE(isAll(third, kRed));

  // The middle square of the wide image spans x 10 to 30, and the blue spans 8 to 32. The spare 2
  // points keep red from blending in at the edges.
  for (const Image& image : {redWithBlue({40, 20}, {8, 0, 24, 20}), redWithBlue({20, 40}, {0, 8, 20, 24})}) {
    const Image square = KWLocationManager::squareImageFromImage(image, 40).value();
    EXPECT_EQ(square.size(), (Size{40, 40}));
    EXPECT_TRUE(isAll(square, kBlue));
  }
}

TEST(Drawing, ASnapshotShowsTheLaidOutSubviews) {
  device::setScreen({.scale = 3});
  const auto view = std::make_shared<ui::View>(Rect{50, 50, 10, 20});
  const auto child = std::make_shared<ui::View>();
  child->setBackgroundColor(ui::colors::blue);
  view->addSubview(child);
  // The child has no size until layout runs, so it appears only if the snapshot lays the view out
  // first. At scale 3 its top, 10 points, is row 30.
  view->setLayoutHandler([&](ui::View&) { child->setFrame({0, 10, 10, 10}); });

  const Image image = KWImageUtil::convertViewToImage(*view).value();
  EXPECT_EQ(image.height(), 60);
  EXPECT_EQ(image.pixel(0, 29), kClear);
  EXPECT_EQ(image.pixel(0, 30), kBlue);
}

}  // namespace
}  // namespace talov7
