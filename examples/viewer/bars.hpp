#pragma once

// The strips of controls around the picture.

#include <functional>
#include <map>

#include <talov7/widgets/canvas/config.hpp>

#include "controls.hpp"
#include "feed.hpp"

namespace viewer {

/// The product's name, a hint on what to do, and the state of the stream.
class TitleBar : public ui::View {
 public:
  static constexpr Size kSize{1192, 52};

  TitleBar();

  void showHint(Text hint) { setText(*hint_, hint); }
  void showState(Feed::State state);

  static Text nameOf(Feed::State state);

 protected:
  void draw(ui::Painter& painter, Rect bounds) override;

 private:
  std::shared_ptr<ui::Label> hint_;
  std::shared_ptr<ui::Label> state_;
  std::shared_ptr<ui::View> lamp_;
};

/// The four measurement tools, of which one is chosen, and the button that removes all items.
class ToolBar : public ui::View {
 public:
  static constexpr Size kSize{76, 604};

  ToolBar(const std::function<void(TQCanvasShapeType)>& chosen, Task clear);

  void select(TQCanvasShapeType tool);
  void setEnabled(bool enabled);

  ui::View& button(TQCanvasShapeType tool) const { return *tools_.at(tool); }
  static Text hintFor(TQCanvasShapeType tool);

 private:
  std::map<TQCanvasShapeType, std::shared_ptr<IconButton>> tools_;
  std::shared_ptr<IconButton> clear_;
};

/// The palettes, and the buttons that work the camera.
class CameraBar : public ui::View {
 public:
  static constexpr Size kSize{800, 64};

  struct Actions {
    std::function<void(TQPseudoMode)> choosePalette;
    Task rotate;
    Task shutter;
    Task photo;
  };

  explicit CameraBar(const Actions& actions);

  void select(TQPseudoMode palette);
  void setEnabled(bool enabled);

 private:
  std::shared_ptr<ui::Label> paletteName_;
  std::vector<std::shared_ptr<Swatch>> swatches_;
  std::vector<std::shared_ptr<IconButton>> buttons_;
};

}  // namespace viewer
