#pragma once

#include <functional>
#include <utility>

#include "talov7/platform/geometry.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

class View;
class [[gnu::visibility("hidden")]] Press;

/// Where the pointer is while it is pressed.
struct Touch {
  Point screenLocation;

  /// In the view's coordinates, or the screen's for null.
  Point location(const View* view) const;
};

/// A press that has strayed further than this many points is a drag and no longer a tap.
inline constexpr double kDragThreshold = 4;

enum class GestureState { possible, began, changed, ended, cancelled };

/// Watches the presses on a view and its descendants. Of each kind, the enabled recogniser on the deepest
/// view gets the press; once it recognises its gesture the raw touch is cancelled. Its handler may do
/// anything, such as removing the view. Main thread.
class GestureRecognizer {
 public:
  GestureRecognizer() = default;
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;
  virtual ~GestureRecognizer() = default;

  /// A drag whose recogniser is disabled, or whose view leaves the screen, is cancelled at the next event.
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  GestureState state() const { return state_; }

  /// The view that it was added to, or null.
  View* view() const { return view_; }

  /// In the view's coordinates, or the screen's for null.
  Point location(const View* view) const { return touch_.location(view); }

 private:
  friend class View;
  friend class Press;

  virtual void fire() = 0;

  View* view_ = nullptr;
  Touch touch_;
  GestureState state_ = GestureState::possible;
  bool enabled_ = true;
};

/// A press and release on the spot. The handler runs once, in the state `ended`.
class TapRecognizer final : public GestureRecognizer {
 public:
  using Handler = std::function<void(TapRecognizer&)>;

  explicit TapRecognizer(Handler handler) : handler_(std::move(handler)) {}

 private:
  void fire() override;

  const Handler handler_;
};

/// A drag. It begins at the very spot of the press with no translation, so no movement is lost: `changed`
/// follows at once and after every move, then `ended` or `cancelled`.
class PanRecognizer final : public GestureRecognizer {
 public:
  using Handler = std::function<void(PanRecognizer&)>;

  explicit PanRecognizer(Handler handler) : handler_(std::move(handler)) {}

  /// The movement since the beginning or the last reset, along the view's axes.
  Point translation(const View* view) const;
  void resetTranslation() { origin_ = {location(nullptr)}; }

 private:
  void fire() override;

  const Handler handler_;
  Touch origin_;
};

}  // namespace talov7::ui
#pragma GCC visibility pop
