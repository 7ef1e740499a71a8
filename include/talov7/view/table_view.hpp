#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "talov7/view/anchor.hpp"
#include "talov7/view/table_cell.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

class TableView;

struct IndexPath {
  std::size_t section = 0;
  std::size_t row = 0;

  bool operator==(const IndexPath&) const = default;
  // NOLINTNEXTLINE(modernize-use-nullptr): it mistakes the generated comparison's 0 for a pointer.
  std::strong_ordering operator<=>(const IndexPath&) const = default;
};

using IndexSet = std::set<std::size_t>;

/// How rows come and go: they fade, and for a direction also slide in from that side and out to it.
enum class RowAnimation { fade, right, left, top, bottom, none, automatic };

/// As a row height: the height that the cell's `sizeThatFits` asks for.
inline constexpr double kAutomaticDimension = -1;

inline constexpr double kStandardRowHeight = 44;
inline constexpr double kTableMargin = 16;

/// Supplies a table's contents and hears of its use. Called on the main thread. The questions about counts
/// and heights must not change the table; a change made while a row comes into sight shows without animation.
class TableDelegate {
 public:
  virtual ~TableDelegate() = default;

  virtual std::size_t numberOfSections(TableView& /*table*/) { return 1; }
  virtual std::size_t numberOfRows(TableView& table, std::size_t section) = 0;

  /// Asked when the row comes into sight; null leaves it blank.
  virtual std::shared_ptr<TableCell> cellForRow(TableView& table, IndexPath path) = 0;

  /// The table's `rowHeight` by default.
  virtual double heightForRow(TableView& table, IndexPath path);

  virtual double heightForHeader(TableView& /*table*/, std::size_t /*section*/) { return 0; }
  virtual double heightForFooter(TableView& /*table*/, std::size_t /*section*/) { return 0; }
  virtual std::shared_ptr<View> viewForHeader(TableView& /*table*/, std::size_t /*section*/) { return {}; }
  virtual std::shared_ptr<View> viewForFooter(TableView& /*table*/, std::size_t /*section*/) { return {}; }

  virtual void willDisplayCell(TableView& /*table*/, TableCell& /*cell*/, IndexPath /*path*/) {}
  virtual void didSelectRow(TableView& /*table*/, IndexPath /*path*/) {}
  virtual void didScroll(TableView& /*table*/) {}

 private:
  friend class TableView;

  Anchor<TableDelegate> tableAnchor_{this};
};

/// A list of rows in sections that scrolls by dragging and by the wheel. Only the rows in sight have cells.
class TableView : public View {
 public:
  using CellFactory = std::function<std::shared_ptr<TableCell>()>;

  explicit TableView(Rect frame = {});

  /// Not owned; null once it is destroyed.
  TableDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(TableDelegate* delegate);

  /// Automatic at first.
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);

  /// Above the first section and below the last. They keep their height and take the table's width.
  const std::shared_ptr<View>& tableHeaderView() const { return headerView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return footerView_; }
  void setTableFooterView(std::shared_ptr<View> view);

  /// The line beneath each row; a clear colour shows none.
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& color);
  Insets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(Insets inset);

  bool scrollEnabled() const { return pan_->enabled(); }
  void setScrollEnabled(bool enabled) { pan_->setEnabled(enabled); }

  /// How far the contents are scrolled up, kept between 0 and their end.
  double contentOffset() const { return bounds().y; }
  void setContentOffset(double offset);

  /// Rows of automatic height count as standard rows until they have been in sight.
  double contentHeight();

  /// Lets `dequeueReusableCell` make the cells of this identifier.
  void registerCell(std::string identifier, CellFactory factory);

  /// A cell that has gone out of sight, or else a new one of a registered identifier, or else null.
  std::shared_ptr<TableCell> dequeueReusableCell(const std::string& identifier);

  /// Asks the delegate for everything again, at the next layout or question.
  void reloadData();

  /// Each tells the table of one change that the delegate's model has already made; the other rows keep
  /// their cells and glide to their places. Insertions name the new positions, the others the old ones. A
  /// change that does not match the model reloads the table instead.
  void insertSections(const IndexSet& sections, RowAnimation animation);
  void deleteSections(const IndexSet& sections, RowAnimation animation);
  void reloadSections(const IndexSet& sections, RowAnimation animation);
  void insertRows(const std::vector<IndexPath>& paths, RowAnimation animation);
  void deleteRows(const std::vector<IndexPath>& paths, RowAnimation animation);
  void reloadRows(const std::vector<IndexPath>& paths, RowAnimation animation);

  /// Null for a row that is out of sight.
  std::shared_ptr<TableCell> cellForRow(IndexPath path);

  /// From top to bottom.
  std::vector<std::shared_ptr<TableCell>> visibleCells();

  /// In the table's own coordinates; nothing when there is no such row.
  std::optional<Rect> rectForRow(IndexPath path);
  std::optional<IndexPath> rowAt(Point point);

  std::optional<IndexPath> selectedRow() const { return selectedRow_; }
  void deselectRow(IndexPath path, bool animated);

  bool claimsTaps() const override { return true; }
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;
  void scrollWheel(Point delta) override;

 protected:
  void layoutSubviews() override;
  void boundsChanged(Rect oldBounds) override;

 private:
  enum class Role { header, row, footer };

  /// The place of a row, or of a section's header or footer (whose row is 0).
  struct Slot {
    Role role;
    IndexPath path;
    double height = 0;
    double top = 0;
    bool estimated = false;
    bool inSight = false;
    std::shared_ptr<View> view;
  };

  struct Edit;

  std::vector<Slot> surveySlots();
  static Slot* find(std::vector<Slot>& slots, Role role, IndexPath path);
  void apply(const Edit& edit, RowAnimation animation);
  bool carryOver(const Edit& edit, std::vector<Slot>& slots);
  void arrange(RowAnimation animation);
  void placeSlots(RowAnimation animation);
  void placeScrollIndicator();
  void fill(Slot& slot);
  void vacate(Slot& slot);
  void replaceEndView(std::shared_ptr<View>& current, std::shared_ptr<View> view);
  void scrollTo(double offset);
  void select(std::optional<IndexPath> path, bool animated);

  Link<TableDelegate> delegate_;
  std::vector<Slot> slots_;
  std::map<std::string, CellFactory> factories_;
  std::multimap<std::string, std::shared_ptr<TableCell>> spareCells_;
  std::shared_ptr<View> headerView_;
  std::shared_ptr<View> footerView_;
  std::shared_ptr<PanRecognizer> pan_;
  const std::shared_ptr<Layer> scrollIndicator_ = std::make_shared<Layer>();
  std::optional<IndexPath> selectedRow_;
  Color separatorColor_ = colors::separator;
  Insets separatorInset_{0, kTableMargin, 0, 0};
  double rowHeight_ = kAutomaticDimension;
  double contentHeight_ = 0;
  bool stale_ = true;
  bool arranging_ = false;  ///< The slots are being walked, so they must not be replaced.
  bool pressed_ = false;
};

}  // namespace talov7::ui
#pragma GCC visibility pop
