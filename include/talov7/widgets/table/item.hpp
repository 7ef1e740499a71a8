#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "talov7/view/anchor.hpp"
#include "talov7/view/table_view.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

class KWTableItemSection;

/// The model of one row of a bound table. Main thread.
class KWBaseTableItem {
 public:
  /// Takes the row and one further object, which is empty when the binding calls it.
  using Handler = std::function<void(const std::shared_ptr<KWBaseTableItem>& item, const std::any& object)>;

  explicit KWBaseTableItem(std::optional<std::string> identifer = {})
      : cellIdentifer_(std::move(identifer)) {}
  virtual ~KWBaseTableItem() = default;

  /// The text in the font and colour (black without one); nothing without a text.
  static std::optional<ui::StyledText> attributedStringWithString(std::optional<std::string> string,
                                                                  ui::Font font,
                                                                  std::optional<ui::Color> color = {});

  /// A subclass answers its own name: with "Cell" appended it names the row's cell class.
  virtual std::string className() const { return "KWBaseTableItem"; }

  /// Names the cell class instead, unless it is empty.
  const std::string& registerCellClassName() const { return registerCellClassName_; }
  void setRegisterCellClassName(std::string name) { registerCellClassName_ = std::move(name); }

  /// The identifier under which the row's cell is reused; without one, the name of the cell class.
  const std::optional<std::string>& cellIdentifer() const { return cellIdentifer_; }
  void setCellIdentifer(std::optional<std::string> identifer) { cellIdentifer_ = std::move(identifer); }

  /// In points; 0 leaves it to the cell.
  virtual double cellHeight() const { return cellHeight_; }
  void setCellHeight(double height) { cellHeight_ = height; }

  /// Called when the row is tapped.
  const Handler& cellClickHandler() const { return cellClickHandler_; }
  void setCellClickHandler(Handler handler) { cellClickHandler_ = std::move(handler); }

  /// These two are free for the host.
  const std::any& relatedObject() const { return relatedObject_; }
  void setRelatedObject(std::any object) { relatedObject_ = std::move(object); }
  ui::Insets insets() const { return insets_; }
  void setInsets(ui::Insets insets) { insets_ = insets; }

  /// The section that took the row last, also after its removal; null once that is destroyed.
  KWTableItemSection* section() const { return section_.get(); }
  void setSection(KWTableItemSection* section);

  /// The row's place now; nothing unless its section holds it.
  std::optional<ui::IndexPath> indexPath() const;

 private:
  std::optional<std::string> cellIdentifer_;
  double cellHeight_ = 0;
  std::string registerCellClassName_;
  std::any relatedObject_;
  ui::Link<KWTableItemSection> section_;
  Handler cellClickHandler_;
  ui::Insets insets_;
};

}  // namespace talov7
#pragma GCC visibility pop
