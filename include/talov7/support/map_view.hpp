#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "talov7/platform/location.hpp"
#include "talov7/view/image_view.hpp"
#include "talov7/view/label.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// A marked place on a map. Immutable.
class KWAnnotation {
 public:
  KWAnnotation(Coordinate coordinate, std::optional<std::string> title, std::optional<std::string> subTitle,
               std::optional<Image> image);

  const std::optional<std::string>& title() const { return title_; }
  const std::optional<std::string>& subtitle() const { return subtitle_; }
  const std::optional<Image>& image() const { return image_; }
  Coordinate coordinate() const { return coordinate_; }

 private:
  std::optional<std::string> title_;
  std::optional<std::string> subtitle_;
  std::optional<Image> image_;
  Coordinate coordinate_;
};

/// Shows a marker at the size of its image. Main thread.
class AnnotationView : public ui::ImageView {
 public:
  explicit AnnotationView(std::string reuseIdentifier);

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }

  /// From the marked place to the view's centre, in points.
  Point centerOffset() const { return centerOffset_; }
  void setCenterOffset(Point offset);

  /// Whether a tap shows the marker's title and subtitle, if it has a title. Off at first.
  bool canShowCallout() const { return canShowCallout_; }
  void setCanShowCallout(bool canShow) { canShowCallout_ = canShow; }

 private:
  std::string reuseIdentifier_;
  Point centerOffset_;
  bool canShowCallout_ = false;
};

/// Shows markers within a region, north up, on a plain ground: there are no map tiles. Main thread.
class MapView : public ui::View {
 public:
  /// A place and the degrees around it that are in view at least.
  struct Region {
    Coordinate center;
    double latitudeDelta = 180;
    double longitudeDelta = 360;

    bool operator==(const Region&) const = default;
  };

  using ViewProvider = std::function<std::shared_ptr<AnnotationView>(MapView&, const KWAnnotation&)>;

  explicit MapView(Rect frame = {});

  const Region& region() const { return region_; }
  void setRegion(const Region& region);

  /// Where the place lies in this view's coordinates.
  Point pointOf(Coordinate place) const;

  /// Asked for the view of each marker as it is added. A marker without one does not show.
  void setViewProvider(ViewProvider provider) { provider_ = std::move(provider); }

  /// The view of a removed marker, for the provider to use again; null when there is none.
  std::shared_ptr<AnnotationView> dequeueReusableView(const std::string& reuseIdentifier);

  std::vector<std::shared_ptr<const KWAnnotation>> annotations() const;
  void addAnnotation(std::shared_ptr<const KWAnnotation> annotation);
  void removeAnnotation(const KWAnnotation& annotation);

  /// Null when the marker is not shown.
  std::shared_ptr<AnnotationView> viewOf(const KWAnnotation& annotation) const;

 protected:
  void layoutSubviews() override;

 private:
  struct Marker {
    std::shared_ptr<const KWAnnotation> annotation;
    std::shared_ptr<AnnotationView> view;
  };

  void selectAt(Point point);
  void layoutCallout();

  Region region_;
  ViewProvider provider_;
  std::vector<Marker> markers_;
  std::vector<std::shared_ptr<AnnotationView>> spareViews_;
  const std::shared_ptr<ui::Label> callout_ = std::make_shared<ui::Label>();
  const AnnotationView* selected_ = nullptr;
};

}  // namespace talov7
#pragma GCC visibility pop
