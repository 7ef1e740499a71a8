#pragma once

#include <memory>
#include <optional>
#include <string>

#include "talov7/view/label.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// One row of a `TableView`. Put its parts into `contentView` and place them in `layoutSubviews`.
class TableCell : public View {
 public:
  enum class SelectionStyle { none, shaded };

  /// A cell with an empty identifier is not reused.
  explicit TableCell(std::string reuseIdentifier = {});

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

  /// Covers the cell.
  const std::shared_ptr<View>& contentView() const { return contentView_; }

  /// A label between the margins, made on first use.
  const std::shared_ptr<Label>& textLabel();

  /// The text label's margins. While the table's are preserved, those are the least at the left and right.
  Insets layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(Insets margins);
  bool preservesSuperviewLayoutMargins() const { return preservesMargins_; }
  void setPreservesSuperviewLayoutMargins(bool preserves);

  /// The gaps at the ends of the line beneath the row; the table's unless set.
  std::optional<Insets> separatorInset() const { return separatorInset_; }
  void setSeparatorInset(Insets inset);

  SelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(SelectionStyle style);

  /// The table selects a row from the moment it is pressed.
  bool selected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated);

  /// Gives a row of automatic height its height: by default 44 points, or more for a tall text label.
  Size sizeThatFits(Size limit) const override;

 protected:
  void layoutSubviews() override;

 private:
  Insets effectiveMargins() const;

  std::string reuseIdentifier_;
  const std::shared_ptr<Layer> shade_ = std::make_shared<Layer>();
  const std::shared_ptr<View> contentView_ = std::make_shared<View>();
  const std::shared_ptr<Layer> separator_ = std::make_shared<Layer>();
  std::shared_ptr<Label> textLabel_;
  Insets layoutMargins_{8, 8, 8, 8};
  std::optional<Insets> separatorInset_;
  SelectionStyle selectionStyle_ = SelectionStyle::shaded;
  bool preservesMargins_ = true;
  bool selected_ = false;
};

}  // namespace talov7::ui
#pragma GCC visibility pop
