#pragma once
// Tray balloons, without a window toolkit: the process-wide notifier shows them in the tray, as
// a toast inside the window when the desktop has no tray, or as a line on the terminal. Whether
// a balloon is wanted at all ("DisableSysTrayNotifications") is the caller's decision.

#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lx::common {

enum class BalloonIcon { None, Information, Warning, Error };

inline constexpr int kBalloonTimeoutMs = 5000;

struct BalloonRequest {
    std::string Title;
    std::string Text;
    BalloonIcon Icon = BalloonIcon::Information;
    int TimeoutMs = kBalloonTimeoutMs;
};

class NotifierService {
public:
    virtual ~NotifierService() = default;
    // Shows the balloon and returns at once.
    virtual void ShowBalloon(const BalloonRequest& request) = 0;
};

// One line per balloon on a stream ("Title: text").
class TerminalNotifier final : public NotifierService {
public:
    explicit TerminalNotifier(std::ostream& out) : out_(out) {}
    void ShowBalloon(const BalloonRequest& request) override;

private:
    std::ostream& out_;
    std::mutex mutex_;
};

// Keeps every balloon, for tests.
class RecordingNotifier final : public NotifierService {
public:
    void ShowBalloon(const BalloonRequest& request) override;
    std::vector<BalloonRequest> Balloons() const;

private:
    mutable std::mutex mutex_;
    std::vector<BalloonRequest> balloons_;
};

// The process-wide notifier; until one is installed, a TerminalNotifier on stderr.
std::shared_ptr<NotifierService> Notifier();
// Null puts the terminal notifier back.
void SetNotifier(std::shared_ptr<NotifierService> notifier);

// Installs a notifier for a scope and puts the previous one back afterwards.
class ScopedNotifier {
public:
    explicit ScopedNotifier(std::shared_ptr<NotifierService> notifier);
    ~ScopedNotifier();
    ScopedNotifier(const ScopedNotifier&) = delete;
    ScopedNotifier& operator=(const ScopedNotifier&) = delete;

private:
    std::shared_ptr<NotifierService> previous_;
};

// Shorthand over Notifier().
void ShowBalloon(std::string title, std::string text, BalloonIcon icon = BalloonIcon::Information,
                 int timeoutMs = kBalloonTimeoutMs);

} // namespace lx::common
