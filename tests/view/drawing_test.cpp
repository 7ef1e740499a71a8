/*
 * Tests drawing from the bottom up: shapes and images on a painter, text measurement and glyphs,
 * then layers and views composed in a window. Shapes and labels are judged by covered area, which
 * holds at different scales, and layers by the colour at chosen points. Those points are in the
 * coordinates of the view that is asked, and may lie outside its bounds to catch shadows and
 * children that overflow.
 */
#include <cmath>
#include <numbers>

#include "harness/harness.hpp"
#include "harness/ui.hpp"
#include "talov7/view/image_view.hpp"

namespace talov7::ui {
namespace {

using namespace test;

/// How many square points are covered.
double coverage(const Image& image) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) sum += image.pixel(x, y).alpha / 255.0;
  }
  // Dividing by the scale squared turns pixels into square points: at scale 2, four full pixels
  // count as one.
  return sum / (image.scale() * image.scale());
}

Image redBesideBlue() {
  return *Image::fromRgba(2, 1, Data::copyOf(std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST(Painter, ShapesCoverTheirAreaAtAnyScale) {
  constexpr double kPi = std::numbers::pi;
  const std::pair<Painter::Drawing, double> cases[] = {
      {[](Painter& p) {
         p.fill(Outline::circle({20, 20}, 15), colors::red);
       },
       kPi * 225},
      {[](Painter& p) {
         // Negative sizes run backwards from the corner, so this covers 5 to 35 by 5 to 25, or
         // 600.
         p.fill(Outline::rect({35, 25, -30, -20}), colors::red);
       },
       600},
      {[](Painter& p) {
         // The radius is limited to half the shorter side. With 10 that leaves a 20 by 20 square
         // and two half circles.
         p.fill(Outline::rect({0, 0, 40, 20}, 99), colors::red);
       },
       400 + kPi * 100},
      {[](Painter& p) {
         // The stroke lies half on each side of the outline, between the radii 16 and 20.
         p.stroke(Outline::circle({20, 20}, 18), colors::red, 4);
       },
       kPi * (400 - 256)},
      {[](Painter& p) {
         // The line is 18 across and 24 down, so 30 long, and 2 wide.
         p.stroke(Outline::line({5, 5}, {23, 29}), colors::red, 2);
       },
       60},
  };
  for (const double scale : {1.0, 1.5, 3.0}) {
    for (const auto& [drawing, area] : cases) {
      EXPECT_NEAR(coverage(*drawImage({40, 40}, scale, drawing)), area, area / 100) << scale;
    }
  }
}

TEST(Painter, ScalesAndClipsImagesOnManyThreadsAtOnce) {
  // The threads share no image, so trouble here would come from state inside the painter or the
  // text code, which is why text is measured as well.
  inParallel(4, [](int) {
    for (int round = 0; round < 20; ++round) {
      const Image image = *drawImage({40, 20}, 2, [](Painter& painter) {
        painter.clip(Outline::rect({0, 0, 40, 20}, 10));
        painter.drawImage(redBesideBlue(), {0, 0, 40, 20});
      });
      EXPECT_EQ(image.width(), 80);
      EXPECT_EQ(image.size(), (Size{40, 20}));
      EXPECT_THAT(image.pixel(2, 20), IsColor(colors::red));
      // Two source pixels are stretched over 80, yet the colours near the ends must stay pure.
      EXPECT_THAT(image.pixel(77, 20), IsColor(colors::blue));
      // The clip rounds the corner with 20 pixels, and (1, 1) is about 26 from the corner's
      // centre.
      EXPECT_THAT(image.pixel(1, 1), IsColor(colors::clear));
      // The two Chinese characters alone take 24, so the space and digits must add to it.
      EXPECT_GT(measureText("温度 25", Font::system(12)).width, 24);
    }
  });
}

TEST(Painter, RefusesImagesWithoutPixelsOrBeyondReason) {
  // No area, a negative side, no number, one side too long, and too many pixels in total.
  for (const Size size : {Size{0, 10}, Size{10, -1}, Size{NAN, 10}, Size{1e9, 1}, Size{20000, 20000}}) {
    EXPECT_FALSE(drawImage(size, 1, {}));
  }
  // 0.1 * 3 is slightly more than 0.3, so the width comes to just over 3 pixels. Plain rounding up
  // would make it 4.
  EXPECT_EQ(drawImage({0.1 * 3, 10.2}, 10, {})->width(), 3);
}

TEST(Text, MeasuresLatinChineseAndWrappedLines) {
  const Font font = Font::system(20);
  const double line = measureText("Ag", font).height;
  EXPECT_NEAR(line, 24, 2);
  EXPECT_EQ(measureText("测温设置", font), (Size{80, line}));  // Each character is one em wide.
  EXPECT_EQ(measureText("", font), Size{});
  // Each Courier digit is 0.6 em wide, so ten of them at size 10 make 60.
  EXPECT_NEAR(measureText("0123456789", Font::named("Courier", 10)).width, 60, 1);
  // Bytes that aren't valid UTF-8 still take up room instead of vanishing.
  EXPECT_GT(measureText("a\xFF\xFE", font).width, measureText("a", font).width);

  // A width of 85 holds four characters of 20, so twelve need three lines. A height of 2.5 lines
  // leaves room for two whole ones, but even a height of 3 keeps one line.
  const char* twelve = "测温设置测温设置测温设置";
  const std::pair<TextBox, int> cases[] = {
      {{{85, kUnlimited}}, 3},
      {{{85, kUnlimited}, 2}, 2},
      {{{85, kUnlimited}, 1}, 1},
      {{{85, 2.5 * line}}, 2},
      {{{85, 3}}, 1},
  };
  for (const auto& [box, lines] : cases) {
    const Size size = measureText(twelve, font, box);
    EXPECT_NEAR(size.height, lines * line, 2);
    EXPECT_LE(size.width, 85);
  }
  EXPECT_EQ(measureText("a\nb", font, {.maxLines = 1}).height, line);
  EXPECT_NEAR(measureText("a\nb\nc", font, {.maxLines = 2}).height, 2 * line, 2);
}

TEST(Text, NoSignThatAMeasurementNeedsIsBlank) {
  for (const Font& font : {Font::system(12), Font::boldSystem(12), Font::named("Courier", 12)}) {
    for (const char* sign : {"℃", "℉", "°", "−", "±", "ε", "é", "温", "："}) {
      // An empty glyph list would mean that the sign is drawn as nothing. Courier has no Chinese
      // characters, so this also needs another font to step in.
      EXPECT_FALSE(typeset(sign, font).glyphs.empty()) << sign;
    }
  }
}

TEST(Label, DrawsRealGlyphsWhereItsAlignmentSays) {
  const auto label = std::make_shared<Label>(Rect{0, 0, 120, 60});
  label->setStyledText({"十", Font::system(40), colors::red});
  // The character is 40 wide with its upright in the middle, hence 20 from the left edge, at the
  // centre 60, or 20 from the right edge.
  for (const auto& [alignment, x] :
       {std::pair{TextAlignment::left, 20}, {TextAlignment::center, 60}, {TextAlignment::right, 100}}) {
    label->setTextAlignment(alignment);
    const Image image = *label->snapshot(2);
    EXPECT_THAT(image.pixel(2 * x, 2 * 40), IsColor(colors::red));  // On the upright stroke.
    // This point is left of the upright and below the crossbar, where the character is empty.
    EXPECT_THAT(image.pixel(2 * (x - 12), 2 * 40), IsColor(colors::clear));
  }

  label->setText("A text that just fits");
  label->setFrame({0, 0, 1000, 60});
  // The wide frame gives the ink of the uncut text. If sizeToFit() came out a little too narrow,
  // the end would be cut or wrapped and the area would drop.
  const double whole = coverage(*label->snapshot(1));
  label->sizeToFit();
  EXPECT_NEAR(coverage(*label->snapshot(1)), whole, whole / 100);
  EXPECT_NEAR(coverage(*label->snapshot(3)), whole, whole / 100);

  // Turned, it is drawn from its shapes instead of its kept pixels.
  const auto frame = std::make_shared<View>(Rect{0, 0, 500, 500});
  frame->addSubview(label);
  label->setCenter({250, 250});
  label->setTransform(Transform::rotation(1));
  EXPECT_NEAR(coverage(*frame->snapshot(1)), whole, whole / 100);
}

TEST(Layer, PaintsBackgroundChildrenAndBorderInOrderWithinItsCorners) {
  const auto window = showWindow({100, 100}, 2);
  const auto card = addView(*window, {10, 10, 60, 60});
  card->setBackgroundColor(Color::dynamic(colors::red, colors::green));
  card->setCornerRadius(20);
  card->setBorderWidth(4);
  card->setBorderColor(colors::gray);
  addView(*card, {30, 0, 60, 60})->setBackgroundColor(colors::blue);

  // The card's corner is rounded by 20, so the window shows at (1, 1).
  EXPECT_THAT(pixelAt(*card, {1, 1}), IsColor(colors::white));
  EXPECT_THAT(pixelAt(*card, {15, 30}), IsColor(colors::red));
  // The border takes the outer 4 points, 56 to 60. The blue child covers them too, so grey here
  // means that the border is painted last.
  EXPECT_THAT(pixelAt(*card, {58, 30}), IsColor(colors::gray));
  // The child reaches to x = 90, past the card's edge at 60, and is visible there until clipping
  // is turned on.
  EXPECT_THAT(pixelAt(*card, {70, 30}), IsColor(colors::blue));
  card->setClipsToBounds(true);
  EXPECT_THAT(pixelAt(*card, {70, 30}), IsColor(colors::white));

  // The red background must not show through its blue child.
  card->setAlpha(0.5);
  // Half blue over the white window gives (0.5, 0.5, 1). Fading the card's parts one by one would
  // mix in some red.
  EXPECT_THAT(pixelAt(*card, {45, 30}), IsColor(Color::rgb(0.5, 0.5, 1)));
  app::setInterfaceStyleOverride(InterfaceStyle::dark);
  // The dynamic colour switches to green, and the window behind it is now black.
  EXPECT_THAT(pixelAt(*card, {15, 30}), IsColor(Color::rgb(0, 0.5, 0)));
}

TEST(Layer, CastsTheShadowOfWhatItDrawsEvenBeyondItsBounds) {
  const auto window = showWindow({200, 200});
  const auto view = addView(*window, {20, 20, 10, 10});
  const auto shape = std::make_shared<ShapeLayer>();
  // The shape is 100 wide in a view of 10, so a shadow taken from the view's bounds would be far
  // too small.
  shape->setOutline(Outline::rect({0, 0, 100, 100}));
  shape->setFillColor(colors::red);
  view->addSublayer(shape);
  view->setShadow({colors::black, {40, 40}, 0.5, 4});

  EXPECT_THAT(pixelAt(*view, {70, 70}), IsColor(colors::red));
  // The shadow covers 40 to 140 and the shape ends at 100, so this point shows black at half
  // opacity alone.
  EXPECT_THAT(pixelAt(*view, {120, 120}), IsColor(Color::gray(0.5)));
  // A Gaussian edge is half as deep on the edge itself, and 16 % one radius further out.
  EXPECT_THAT(pixelAt(*view, {140, 90}), IsColor(Color::gray(0.75), 8));
  EXPECT_THAT(pixelAt(*view, {90, 144}), IsColor(Color::gray(0.92), 8));
  EXPECT_THAT(pixelAt(*view, {160, 90}), IsColor(colors::white));
}

TEST(Layer, ShowsGradientsAndImages) {
  const auto window = showWindow({100, 200});
  const auto gradient = std::make_shared<GradientLayer>(Rect{0, 0, 10, 200});
  gradient->setStops({{0, colors::red}, {0.5, colors::blue}});
  window->addSublayer(gradient);
  // 50 of 200 is a quarter of the way, halfway between the stops at 0 and 0.5. After the last stop
  // its colour continues.
  EXPECT_THAT(pixelAt(*window, {5, 50}), IsColor(Color::rgb(0.5, 0, 0.5)));
  EXPECT_THAT(pixelAt(*window, {5, 190}), IsColor(colors::blue));

  const auto picture = addView<ImageView>(*window, {20, 0, 80, 80});
  picture->setImage(redBesideBlue());
  EXPECT_THAT(pixelAt(*picture, {79, 0}), IsColor(colors::blue));
  picture->setContentMode(ImageView::ContentMode::fit);
  // The picture is twice as wide as high, so fitted into 80 by 80 it is 40 high and starts at row
  // 20.
  EXPECT_THAT(pixelAt(*picture, {0, 19}), IsColor(colors::white));
  EXPECT_THAT(pixelAt(*picture, {0, 20}), IsColor(colors::red));
}

TEST(Layer, NonsenseInOneLayerDoesNotSpoilTheRest) {
  const auto window = showWindow({50, 50});
  const std::function<void(View&)> faults[] = {
      [](View& view) { view.setTransform(Transform::scaling(0)); },
      [](View& view) { view.setTransform(Transform::rotation(NAN)); },
      [](View& view) {
        view.setFrame({NAN, 0, 10, 10});
      },
      [](View& view) {
        view.setFrame({0, 0, INFINITY, 10});
      },
      [](View& view) {
        view.setFrame({1e12, 0, 1e12, 1e-300});
      },
      [](View& view) {
        view.setShadow({colors::black, {}, 1, NAN});
      },
      [](View& view) {
        view.setShadow({colors::black, {}, 1, 1e300});
      },
  };
  for (const auto& fault : faults) {
    // The view gets an image, shadow, border and label, so that one bad value passes through as
    // many drawing steps as possible.
    const auto view = addView<ImageView>(*window, {0, 0, 10, 10});
    view->setImage(redBesideBlue());
    view->setShadow({colors::black, {}, 1});
    view->setBorderWidth(1);
    // Applied after the regular settings, which would otherwise overwrite the bad value.
    fault(*view);
    addView<Label>(*view, view->bounds())->setText("x");
  }
  addView(*window, {30, 30, 10, 10})->setBackgroundColor(colors::green);
  // One window holds the faulty views and this plain one, so its colour shows that drawing went on
  // past them.
  EXPECT_THAT(pixelAt(*window, {35, 35}), IsColor(colors::green));
}

}  // namespace
}  // namespace talov7::ui
