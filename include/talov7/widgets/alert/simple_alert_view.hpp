#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "talov7/widgets/alert/alert_view.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// An alert of a one-line title, a message that wraps, and plain buttons. Main thread.
class PZSimpleAlertView : public KWAlertView {
 public:
  PZSimpleAlertView(std::string title, std::string message,
                    const std::vector<std::string>& buttonTitles = {});

  /// The title and the message. After changing one on a shown alert, call `setNeedsLayout`.
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Label>& detailTextLabel() const { return detailTextLabel_; }

  /// Appends a button and returns its index.
  std::int64_t addButtonWithTitle(std::string title);

  /// Without a content view, makes one of the two labels.
  void buildUI() override;

 protected:
  void layoutSubviews() override;

 private:
  const std::shared_ptr<ui::Label> textLabel_ = std::make_shared<ui::Label>();
  const std::shared_ptr<ui::Label> detailTextLabel_ = std::make_shared<ui::Label>();
};

}  // namespace talov7
#pragma GCC visibility pop
