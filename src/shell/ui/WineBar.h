#pragma once
// The bar over every page while Wine uses the machine's prefix: the machine is read-only then,
// and the bar says so and offers to end the Wine programs. It looks every second; when Wine has
// gone (ended here or elsewhere) the machine reads what Wine wrote and turns writable again.

#include <QFrame>
#include <chrono>

class QLabel;
class QPushButton;
class QTimer;

namespace lx::platform {
class Machine;
}

namespace lx::ui {

inline constexpr const char* kWineBarText = "Wine is using this prefix: changes are off";
inline constexpr const char* kWineCloseButtonText = "Close Wine programs";
inline constexpr const char* kWineCloseQuestion =
    "Close every Wine program running on this prefix? Work not saved in them is lost.";

class WineBar final : public QFrame {
public:
    WineBar(platform::Machine& machine, QWidget* parent = nullptr);

    // Looks at the prefix now (the timer does it every second).
    void Check();
    // The button, as the user presses it: asks, ends Wine, and makes the machine writable.
    void CloseWinePrograms();

    QPushButton* CloseButton() const { return close_; }
    // How long ending Wine may take before the user is told it failed.
    std::chrono::milliseconds StopWait{15000};

private:
    platform::Machine& machine_;
    QLabel* text_;
    QPushButton* close_;
    QTimer* timer_;
};

} // namespace lx::ui
