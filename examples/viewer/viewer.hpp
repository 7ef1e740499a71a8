#pragma once

#include <optional>

#include <talov7/view/screen.hpp>

#include "bars.hpp"
#include "isotherm.hpp"
#include "picture.hpp"
#include "readouts.hpp"
#include "settings_panel.hpp"

namespace viewer {

/// The whole of the viewer, apart from the window system: it lays the parts out and connects them. Making
/// it starts the camera.
class Viewer : public ui::Window {
 public:
  /// In points. On a larger screen it stands in the middle.
  static constexpr Size kSize{1216, 668};

  Viewer();

  Picture& picture() { return *picture_; }
  ToolBar& toolBar() { return *toolBar_; }

 private:
  void addParts();
  void showState(Feed::State state);
  void showFrame(const Frame& frame);
  void measureAll();
  void applySettings();
  void chooseTool(TQCanvasShapeType tool);
  void choosePalette(TQPseudoMode palette);
  /// The items belong to the picture as it stands; a turn removes them, so it asks first when there are some.
  void askToRotate();
  void askToClear();
  void takePhotos(int count);

  std::shared_ptr<TitleBar> titleBar_;
  std::shared_ptr<ToolBar> toolBar_;
  std::shared_ptr<CameraBar> cameraBar_;
  std::shared_ptr<ui::Label> placeholder_;
  std::shared_ptr<Picture> picture_;
  std::shared_ptr<Isotherm> isotherm_;
  std::shared_ptr<Readouts> readouts_;
  std::shared_ptr<SettingsPanel> settings_;
  Clock::TimePoint nextMeasurement_;
  std::optional<Feed> feed_;
  ui::Anchor<Viewer> anchor_{this};
};

}  // namespace viewer
