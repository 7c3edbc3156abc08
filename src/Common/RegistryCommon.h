#pragma once
// The scanner base: a worker thread that counts the keys of its roots, walks them again handing
// every sub-key and value to KeyVisited / ValueVisited, and ends with the scan-finished notice.
// A section scanner overrides ScanRoots (which walks to make) and ValueVisited (what is a
// problem), and reports problems with ReportValue or AddProblem + NotifyItemFound.
//
// Ownership is shared: the object lives in a shared_ptr, and a running thread holds a reference
// until it ends, so a scanner whose owner lets go frees itself when its thread ends, and an owner
// that keeps its reference can wait for the end and free it any time. Scanners are created
// suspended (Create) and their thread starts at the first Resume.

#include "Common/RegProblem.h"
#include "Common/ScanSettings.h"
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace lx::common {

struct WalkLevel;

// The value types WalkKeys hands to ValueVisited (WalkKeysRaw hands the registry's REG_ codes).
enum RegDataType : int {
    rdUnknown = 0,
    rdString = 1,
    rdExpandString = 2,
    rdInteger = 3,
    rdBinary = 4,
};

// Values of this key (under any root) reach no ValueVisited.
inline constexpr std::string_view kInstallerFoldersKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";

class TNVLXRegistryCommon : public std::enable_shared_from_this<TNVLXRegistryCommon> {
public:
    // Reads the exclusion and RegistryKeys lists from the process-wide settings source, or from
    // `settings`.
    TNVLXRegistryCommon();
    explicit TNVLXRegistryCommon(const ScanSettingsSource& settings);
    virtual ~TNVLXRegistryCommon();
    TNVLXRegistryCommon(const TNVLXRegistryCommon&) = delete;
    TNVLXRegistryCommon& operator=(const TNVLXRegistryCommon&) = delete;

    // Makes a scanner of class T (constructor arguments `args`), started at once unless
    // `createSuspended`.
    template <class T, class... Args>
    static std::shared_ptr<T> Create(bool createSuspended, Args&&... args) {
        static_assert(std::is_base_of_v<TNVLXRegistryCommon, T>);
        auto scanner = std::make_shared<T>(std::forward<Args>(args)...);
        if (!createSuspended)
            scanner->Resume();
        return scanner;
    }

    // Starts the thread on the first call; later calls do nothing.
    void Resume();
    // Sets the stop flag and marks the thread terminated: walks return at their next key or
    // value, so the thread goes on to the scan-finished notice.
    void RequestStop();
    // The flag the walks poll; other threads may set it directly.
    void SetStopFlag(bool stop) { stop_.store(stop); }
    bool StopFlag() const { return stop_.load(); }
    bool Terminated() const { return terminated_.load(); }

    bool Started() const;
    bool Finished() const;
    // Waits for the thread to end; true when it has. A scanner never resumed does not end.
    // Called from the scanner's own thread it does not wait.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    // What ended a pass that raised, or null.
    std::exception_ptr FatalException() const;

    std::int32_t KeyTotal() const { return keyTotal_.load(); }
    std::int32_t KeysDone() const { return keysDone_.load(); }
    const std::vector<std::string>& ExclusionList() const { return exclusions_; }
    const std::vector<std::string>& RegistryKeysList() const { return registryKeys_; }

    // True when an exclusion entry occurs in `text`, both upper-cased (ASCII). Used on full key
    // paths and on file paths alike.
    bool IsExcluded(std::string_view text) const;
    // IsExcluded of the full key path: the root's name, a backslash and `Key`.
    bool IsExcludedKey(HKEY Root, std::string_view Key) const;

    // Appends to the process-wide problem list.
    static void AddProblem(std::unique_ptr<TNVLXRegProblem> problem);

    // A string value's text as the scanners read it: with KEY_ALL_ACCESS (a key granting less
    // reads as empty), quotes and arguments after ".EXE" cut. Raw: with KEY_READ, numbers in
    // decimal, other data up to its first zero byte, at most 1001 bytes.
    static std::string ReadValueText(HKEY Root, const std::string& Key,
                                     const std::string& ValueName, bool Wow64, bool Raw);
    // The raw reading of ReadValueText on a key already open (with KEY_QUERY_VALUE).
    static std::string ReadRawValueText(HKEY Key, const std::string& ValueName);
    // Appends every sub-key path below Key, depth first, parents before their children.
    static void CollectSubKeys(std::vector<std::string>& List, HKEY Root, const std::string& Key,
                               bool Wow64);

protected:
    // ScanRoots(true), ScanRoots(false), then NotifyScanFinished, however the passes end.
    virtual void Execute();
    // KeyText is the visited sub-key's own path from WalkKeys, its parent's path from
    // WalkKeysRaw.
    virtual void KeyVisited(HKEY Root, const std::string& KeyText, const std::string& SubKeyName,
                            int Level, bool Wow64) {}
    // DataType: an RegDataType from WalkKeys, the REG_ type code from WalkKeysRaw.
    virtual void ValueVisited(HKEY Root, const std::string& KeyPath, const std::string& ValueName,
                              int Level, int DataType, bool Wow64) {}
    virtual void ScanRoots(bool CountOnly) = 0;

    // The registry-object walk of the section scanners: counts keys in the counting pass
    // (CountOnly), visits values and reports progress in the scanning pass. MaxLevel 0 = no
    // limit. Filter (upper case) keeps, below the start key, only sub-keys whose name or parent
    // path contains it.
    void WalkKeys(HKEY Root, const std::string& Key, bool Wow64, bool EnumValues, int Level,
                  int MaxLevel, const std::string& Filter, bool CountOnly, int CountLevel);
    // The raw walk of the services scanner and the tools: enumerates with the registry calls
    // directly, one level less deep than WalkKeys for the same MaxLevel.
    void WalkKeysRaw(HKEY Root, const std::string& Key, bool Wow64, bool EnumValues, int Level,
                     int MaxLevel, const std::string& Filter);

    // Creates a registry-value problem for `Key` below `Root`, appends it and notifies the page.
    void ReportValue(std::uint8_t sectionId, HKEY Root, const std::string& Key,
                     const std::string& ValueName, const std::string& ValueData, bool Wow64,
                     const std::string& RelatedKey = {});

    // The root name, a backslash and the key path the walk entered last.
    const std::string& CurrentKeyText() const { return currentKeyText_; }

private:
    void threadMain();
    void progress();
    bool matchesRegistryKeys(std::string_view text) const;
    // The RegistryKeys and Filter rule for sub-key `name` of `key`; the RegistryKeys entries
    // are looked for in `rootName` + `registryKeysTail`. `scratch` holds that text.
    bool skipSubKey(std::string_view rootName, std::string_view registryKeysTail,
                    std::string_view key, std::string_view name, const std::string& filter,
                    bool atRoot, std::string& scratch) const;
    // The walk level `depth` (from 1) keeps its lists and texts in.
    WalkLevel& walkLevel(int depth);

    std::string currentKeyText_;
    // Set by WalkKeys just before it enters a sub-key: the open parent and the sub-key's name,
    // so that the sub-key opens from its parent instead of along its whole path.
    HKEY walkParent_ = nullptr;
    const std::string* walkParentChild_ = nullptr;
    // Set by WalkKeys just before it enters a sub-key it has opened already (to hand it to
    // KeyVisited): the sub-key's walk uses that handle.
    HKEY walkOpened_ = nullptr;
    // With walkOpened_ in a 64-bit pass: whether the sub-key is the stored key the default
    // view opens there (-1: not known yet), and that default-view key when the default pass
    // reached it (null: it did not, nor anything below).
    int walkShared_ = -1;
    HKEY walkDefault_ = nullptr;
    // How deep the walks are nested now, and each level's reusable lists and texts.
    int walkDepth_ = 0;
    std::vector<std::unique_ptr<WalkLevel>> walkLevels_;
    std::vector<std::string> registryKeys_, registryKeysUpper_;
    std::vector<std::string> exclusions_, exclusionsUpper_;
    std::atomic<std::int32_t> keyTotal_{1};
    std::atomic<std::int32_t> keysDone_{1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> terminated_{false};

    mutable std::mutex threadMutex_;
    mutable std::condition_variable ended_;
    std::thread thread_;
    bool started_ = false;
    bool finished_ = false;
    std::exception_ptr fatal_;
};

} // namespace lx::common
