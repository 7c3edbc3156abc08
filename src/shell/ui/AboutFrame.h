#pragma once
// TframeAboutUs: page 13, the program's picture, name, version and the maker's links.

#include "shell/ui/ParentFrame.h"

namespace lx::ui {

inline constexpr const char* kVersionText = "Ver 5.0.3";
inline constexpr const char* kSupportUrl = "https://www.nordavin.com/support";
inline constexpr const char* kHomePageUrl = "https://www.nordavin.com/lumivex";

class TframeAboutUs final : public TframeParentFrame {
public:
    explicit TframeAboutUs(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lx::ui
