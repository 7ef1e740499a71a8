#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "talov7/view/image_view.hpp"
#include "talov7/view/label.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// When several apply, disabled comes before highlighted (pressed) and that before selected.
enum class ControlState { normal = 0, highlighted = 1, disabled = 2, selected = 4 };

enum class ControlEvent { touchDown, touchUpInside };

/// An image and a title, side by side and centred, that can be pressed. What a state does not set it takes
/// from the selected state (while selected) or the normal one; without a title colour or image of its own, a
/// pressed or disabled button dims them.
class Button : public View {
 public:
  explicit Button(Rect frame = {});

  std::string title(ControlState state = ControlState::normal) const;
  void setTitle(std::string title, ControlState state = ControlState::normal);

  Color titleColor(ControlState state = ControlState::normal) const;
  void setTitleColor(const Color& color, ControlState state = ControlState::normal);

  std::optional<Image> image(ControlState state = ControlState::normal) const;
  void setImage(std::optional<Image> image, ControlState state = ControlState::normal);

  /// Painted over the background, within the corner radius.
  void setFillColor(const Color& color, ControlState state = ControlState::normal);

  const Font& font() const { return label_->font(); }
  void setFont(Font font);

  /// A disabled button swallows its touches.
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

  bool selected() const { return selected_; }
  void setSelected(bool selected);

  ControlState state() const;

  /// Each owner has one action per event, which this replaces; an empty action removes it.
  void setAction(ControlEvent event, Task action, const void* owner = nullptr);

  Size sizeThatFits(Size limit) const override;
  bool claimsTaps() const override { return true; }
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 protected:
  void layoutSubviews() override;
  void draw(Painter& painter, Rect bounds) override;

 private:
  struct Action {
    ControlEvent event;
    const void* owner;
    Task run;
  };

  template <typename T>
  const T* valueFor(const std::map<ControlState, T>& values, ControlState state) const;
  void setPressed(bool pressed);
  void showState();
  void send(ControlEvent event);

  const std::shared_ptr<ImageView> imageView_ = std::make_shared<ImageView>();
  const std::shared_ptr<Label> label_ = std::make_shared<Label>();
  std::map<ControlState, std::string> titles_;
  std::map<ControlState, Color> titleColors_;
  std::map<ControlState, Color> fillColors_;
  std::map<ControlState, Image> images_;
  std::vector<Action> actions_;
  bool enabled_ = true;
  bool selected_ = false;
  bool pressed_ = false;
};

}  // namespace talov7::ui
#pragma GCC visibility pop
