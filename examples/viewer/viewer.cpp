/*
 * Builds the window from its parts, starts the camera feed and carries news from one part to the
 * others. Frames go from the feed to the picture and, at intervals, on to the readouts and the
 * isotherm; changed settings arrive through applySettings. The picture keeps the shown frame, from
 * which both measurements and photos are taken. The parts must exist before the feed, whose
 * listener uses them. Questions and delayed photos reach the window through the anchor's link, as
 * it may be gone by then.
 */
#include "viewer.hpp"

#include <cmath>

#include <talov7/platform/user_defaults.hpp>
#include <talov7/support/palette.hpp>

#include "alerts.hpp"

namespace viewer {
namespace {

constexpr const char* kPaletteKey = "viewerPalette";

/// Numbers that changed with every frame could not be read.
constexpr Duration kMeasuringInterval = 250ms;

constexpr int kPhotosInSeries = 3;

constexpr double kGap = 12;
constexpr Size kPictureSize{704, 528};

/// Makes the SDK's defaults, which suit an upright phone, into a desktop's.
void prepareFirstRun() {
  TQClient& client = TQClient::client();
  client.setIrRotationType(TQIRRotationType::landscape);
  client.setThemeMode(KWThemeMode::dark);
  client.setEnableMeasture(true);
}

void rotateRight() {
  constexpr std::uint64_t kRotations = 4;
  const auto rotation = static_cast<std::uint64_t>(TQClient::client().irRotationType());
  // Wraps around after the last rotation: 3 becomes (3 + 1) % 4 = 0.
  TQClient::client().setIrRotationType(static_cast<TQIRRotationType>((rotation + 1) % kRotations));
}

void tellOfFailedStart(const std::string& reason) {
  tell(Text{"The camera did not start", "相机未能启动"}.localized(), reason);
}

void tellOfBurnProtection() {
  tell(Text{"Burn protection", "防灼烧保护"}.localized(),
       Text{"The shutter has closed.\nPoint the camera away from the heat source.",
            "快门已关闭。\n请将相机移开高温源。"}
           .localized(),
       [] { TQClient::client().resetFireProjecting(); });
}

}  // namespace

Viewer::Viewer() {
  // The stored palette also tells whether the viewer has run before. choosePalette below stores
  // one, so the defaults are set on the first run only and do not overwrite later choices.
  const std::optional<std::int64_t> palette = user_defaults::get(kPaletteKey).integer();
  if (!palette) prepareFirstRun();
  // The SDK applies a theme when it is set, and not when it is found stored.
  TQClient::client().setThemeMode(TQClient::client().themeMode());

  addParts();
  // The remainder keeps a stored number that is too large within the known palettes. This must
  // follow addParts, because choosing a palette or a tool updates the bars, the picture and the
  // isotherm.
  choosePalette(palette ? static_cast<TQPseudoMode>(*palette % kPaletteCount) : TQPseudoMode::iron);
  chooseTool(TQCanvasShapeType::rect);
  // Comes last, since the listener reaches into all the parts. It holds a bare `this`, which works
  // because feed_ is declared after the parts and is therefore destroyed before them.
  feed_.emplace(Feed::Listener{.stateChanged = [this](Feed::State state) { showState(state); },
                               .frameArrived = [this](const Frame& frame) { showFrame(frame); },
                               .failed = tellOfFailedStart,
                               .burnProtectionClosed = tellOfBurnProtection});
}

void Viewer::addParts() {
  setBackgroundColor(kGround);
  const auto content = add<ui::View>(*this, {0, 0, kSize.width, kSize.height});
  // The content keeps its size and is only moved. Rounding keeps it on whole points: in a window
  // 1281 wide it starts at 640.5 - 608 = 32.5, which becomes 33.
  setLayoutHandler([content](ui::View& window) {
    const Point middle = window.bounds().center();
    content->setOrigin({std::round(middle.x - kSize.width / 2), std::round(middle.y - kSize.height / 2)});
  });
  const auto at = [](double x, double y, Size size) { return Rect{x, y, size.width, size.height}; };

  titleBar_ = add<TitleBar>(*content, at(kGap, 0, TitleBar::kSize));
  const double top = TitleBar::kSize.height;
  toolBar_ = add<ToolBar>(
      *content, at(kGap, top, ToolBar::kSize), [this](TQCanvasShapeType tool) { chooseTool(tool); },
      [this] { askToClear(); });

  // The stage is as wide as the camera bar below it. The picture takes the first 704 and the
  // isotherm whatever remains.
  const Rect middle{toolBar_->frame().maxX() + kGap, top, CameraBar::kSize.width, kPictureSize.height};
  const auto stage = add<ui::View>(*content, middle);
  stage->setBackgroundColor(kStage);
  stage->setCornerRadius(kCornerRadius);
  stage->setClipsToBounds(true);
  placeholder_ =
      addLabel(*stage, stage->bounds(), ui::Font::system(16), kStageInk, ui::TextAlignment::center);
  picture_ = add<Picture>(*stage, at(0, 0, kPictureSize));
  isotherm_ =
      add<Isotherm>(*stage, {kPictureSize.width, 0, middle.width - kPictureSize.width, middle.height});
  // feed_ is still empty here and is made after the parts, so the shutter action must not be
  // called while they are being added.
  cameraBar_ = add<CameraBar>(
      *content, at(middle.x, middle.maxY() + kGap, CameraBar::kSize),
      CameraBar::Actions{
          .choosePalette = [this](TQPseudoMode palette) { choosePalette(palette); },
          .rotate = [this] { askToRotate(); },
          .shutter = [this] { feed_->runShutterCycle(); },
          .photo = [this] { takePhotos(TQClient::client().multiShotEnable() ? kPhotosInSeries : 1); }});

  readouts_ = add<Readouts>(*content, at(middle.maxX() + kGap, top, Readouts::kSize));
  const Rect above = readouts_->frame();
  // Fills the rest of the column. Two gaps are taken off, one above the panel and one below it.
  settings_ = add<SettingsPanel>(
      *content, {above.x, above.maxY() + kGap, above.width, kSize.height - above.maxY() - 2 * kGap},
      [this] { applySettings(); });
}

void Viewer::showState(Feed::State state) {
  // Has to come before the placeholder is updated, which shows only when the picture has no frame.
  // In the other states the last frame stays.
  if (state == Feed::State::off) picture_->showNothing();
  titleBar_->showState(state);
  setText(*placeholder_, TitleBar::nameOf(state));
  placeholder_->setHidden(picture_->shownFrame().has_value());
  cameraBar_->setEnabled(state == Feed::State::live);
  // Some rows depend on the stream, so the page is fetched again when its state changes.
  settings_->refresh();
  applySettings();
}

void Viewer::showFrame(const Frame& frame) {
  placeholder_->setHidden(true);
  picture_->show(frame);
  // Every frame is shown, but not every one is measured. With a frame each 40 ms, the next
  // measurement falls on the seventh, after 280 ms.
  if (Clock::now() >= nextMeasurement_) measureAll();
}

void Viewer::measureAll() {
  const auto scene = picture_->shownFrame() ? measureScene(*picture_->shownFrame()) : std::nullopt;
  // Passed on even when there is no scene, so that the readouts do not keep old numbers.
  readouts_->show(scene);
  isotherm_->setHidden(!scene);
  // Leaves nextMeasurement_ as it was, so a missing scene does not put off the next attempt.
  if (!scene) return;
  isotherm_->show(*scene);
  picture_->measureItems();
  nextMeasurement_ = Clock::now() + kMeasuringInterval;
}

void Viewer::applySettings() {
  TQClient& client = TQClient::client();
  // The settings row writes through setFireProtect; this hands the stored value on to
  // setEnableFireProtect, a separate setter.
  client.setEnableFireProtect(client.settingImpl().fireProtect());
  const bool measuring = client.enableMeasture();
  toolBar_->setEnabled(measuring);
  // The items are hidden and not removed, so they are there again when measuring is switched back
  // on.
  picture_->setItemsHidden(!measuring);
  titleBar_->showHint(measuring ? ToolBar::hintFor(picture_->canvas().currentShapeType())
                                : Text{"Switch on the measurement tools in the settings to measure.",
                                       "在设置中开启专业测温后即可测量。"});
  // Measures at once instead of waiting for the interval, so that a new unit or switch shows even
  // when no frames arrive.
  measureAll();
}

void Viewer::chooseTool(TQCanvasShapeType tool) {
  // The canvas holds the current tool, and applySettings asks it for the hint to show. The tool
  // bar and the hint must therefore change together with it.
  picture_->canvas().switchShapeType(tool);
  toolBar_->select(tool);
  titleBar_->showHint(ToolBar::hintFor(tool));
}

void Viewer::choosePalette(TQPseudoMode palette) {
  TQClient::client().setCurrentPseudoMode(palette);
  user_defaults::set(kPaletteKey, static_cast<std::uint64_t>(palette));
  cameraBar_->select(palette);
  isotherm_->setPalette(palette);
}

void Viewer::askToClear() {
  confirm(
      {"Clear the picture?", "清除所有测量？"},
      {"All points, lines, rectangles and circles will be removed.", "所有的点、线、矩形和圆都将被删除。"},
      {"Remove all", "全部删除"}, [link = anchor_.link()] {
        if (Viewer* viewer = link.get()) viewer->picture_->canvas().clearAllViews();
      });
}

void Viewer::askToRotate() {
  // Without items nothing can be lost, so the picture turns without a question.
  if (picture_->canvas().items().empty()) return rotateRight();
  confirm(
      {"Rotate the picture?", "旋转画面？"},
      {"The points, lines, rectangles and circles were drawn on the picture as it stands: turning it removes "
       "them.",
       "点、线、矩形和圆是在当前画面上绘制的：旋转将删除它们。"},
      {"Rotate and remove", "旋转并删除"}, [link = anchor_.link()] {
        // The items go before the turn, because their positions belong to the picture as it was.
        if (Viewer* viewer = link.get()) viewer->picture_->canvas().clearAllViews();
        rotateRight();
      });
}

// Takes one photo and schedules the rest: 3 calls for 2, then 1, and only the last one reports
// success. A failed photo or a missing frame ends the series.
void Viewer::takePhotos(int count) {
  if (!picture_->shownFrame()) return;
  std::optional<Path> saved;
  // The callback writes to a local variable that is read on the next line, so this relies on the
  // client calling it before takeShotByImage returns.
  TQClient::client().takeShotByImage(picture_->shownFrame()->image,
                                     [&](const std::optional<Path>& path) { saved = path; });
  if (!saved) {
    return tell(Text{"The photo was not saved", "照片未能保存"}.localized(),
                Text{"The media library cannot be written.", "无法写入媒体库。"}.localized());
  }
  if (count == 1) return tell(Text{"Saved in the library", "已保存到媒体库"}.localized(), saved->string());
  // The interval is read before each further photo, so a change takes effect within a running
  // series.
  Queue::main().after(durationFromSeconds(TQClient::client().multiShotSecond()),
                      [link = anchor_.link(), count] {
                        if (Viewer* viewer = link.get()) viewer->takePhotos(count - 1);
                      });
}

}  // namespace viewer
