#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "talov7/view/button.hpp"
#include "talov7/view/table_view.hpp"
#include "talov7/widgets/canvas/shaper_view.hpp"

// The small tables that list the temperatures of the overlay's items. Main thread.

#pragma GCC visibility push(default)
namespace talov7 {

/// A length in points, scaled down on the phones with small screens.
double KWSmallScreenRadio(double size);

/// Holds the tables, directly above the overlay. It covers the whole picture but takes no touches itself.
class TQTempResultContainerView : public ui::View {
 public:
  using View::View;

  ui::View* hitTest(Point point) override;
};

class TQCanvasTempResultViewDelegate {
 public:
  virtual ~TQCanvasTempResultViewDelegate() = default;

  /// A finger has landed on one of the item's rows.
  virtual void didSelectItem(const std::shared_ptr<TQCanvasItemBase>& item) = 0;

 private:
  friend class TQCanvasTempResultView;

  ui::Anchor<TQCanvasTempResultViewDelegate> resultAnchor_{this};
};

/// One temperature between its caption and its unit.
class TQCanvasTempResultViewCell : public ui::TableCell {
 public:
  explicit TQCanvasTempResultViewCell(std::string reuseIdentifier = {});

  /// Which temperature of a line or box `setItem` shows: 0 the maximum, 1 the average, 2 the minimum.
  std::int64_t row() const { return row_; }
  void setRow(std::int64_t row) { row_ = row; }

  /// Fills the label; an absent caption or unit is left out. Any other row or kind of item keeps the text.
  void setItem(const TQCanvasItemBase& item);

  /// To one decimal, with halves rounded away from zero.
  static std::string showTempFromFloatTemp(float temperature);

  /// Called by `actionForTap` as soon as a finger lands on the cell.
  const Task& tapBlock() const { return tapBlock_; }
  void setTapBlock(Task block) { tapBlock_ = std::move(block); }
  void actionForTap();

  const std::shared_ptr<ui::Label>& desLabel() const { return desLabel_; }
  const std::shared_ptr<ui::Button>& tapButton() const { return tapButton_; }

 private:
  std::int64_t row_ = 0;
  Task tapBlock_;
  const std::shared_ptr<ui::Label> desLabel_ = std::make_shared<ui::Label>();
  const std::shared_ptr<ui::Button> tapButton_ = std::make_shared<ui::Button>();
};

/// Lists the items of one kind, each under its tag name.
class TQCanvasTempResultView : public ui::TableView, public ui::TableDelegate {
 public:
  using Datas = std::vector<std::shared_ptr<TQCanvasShaperView>>;

  explicit TQCanvasTempResultView(Rect frame = {});

  /// The views of the listed items. Setting them reloads the table and gives it the height that they need.
  const Datas& datas() const { return datas_; }
  void setDatas(Datas datas);

  /// Not owned; null once it is destroyed.
  TQCanvasTempResultViewDelegate* tqDelegate() const { return tqDelegate_.get(); }
  void setTqDelegate(TQCanvasTempResultViewDelegate* delegate);

  using TableView::cellForRow;

  std::size_t numberOfSections(TableView& table) override;
  std::size_t numberOfRows(TableView& table, std::size_t section) override;
  std::shared_ptr<ui::TableCell> cellForRow(TableView& table, ui::IndexPath path) override;
  double heightForHeader(TableView& table, std::size_t section) override;
  std::shared_ptr<ui::View> viewForHeader(TableView& table, std::size_t section) override;
  void didSelectRow(TableView& table, ui::IndexPath path) override;

 private:
  std::shared_ptr<TQCanvasItemBase> itemAt(std::size_t section) const;

  Datas datas_;
  ui::Link<TQCanvasTempResultViewDelegate> tqDelegate_;
  ui::Anchor<TQCanvasTempResultView> anchor_{this};
};

}  // namespace talov7
#pragma GCC visibility pop
