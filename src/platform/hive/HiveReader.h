#pragma once
// Parser of Wine's registry text into a detached sub-tree.

#include "platform/hive/HiveText.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lx::platform::hive {

// What the file says about the mount key itself (its "[]" section).
struct RootSection {
    bool present = false;
    FileTime lastWrite = 0;
};

class HiveReader {
public:
    // `release(upTo)` is called now and then with the point before which the text is no longer
    // needed, so a mapped file can drop the pages already parsed.
    HiveReader(std::string_view text, std::string fileName,
               std::function<void(const char*)> release = {});

    // Fills `root` (a fresh key) with the file's keys. Returns the result; on error the
    // sub-tree is incomplete and must be thrown away.
    HiveLoadResult parse(RegKey& root, RootSection& rootSection);

private:
    struct Failure {
        const char* what;
    };

    bool nextLine();
    [[noreturn]] void fail(const char* what);
    [[noreturn]] void failUnterminated(const char* what);
    // Decodes escaped text up to `endChar` into units_; `what` names the error when it is
    // not closed.
    std::u16string_view decode(const char*& p, char endChar, const char* what);

    void parseHeaderComment();
    void parseGlobalOption();
    void startSection();
    void finishSection();
    void parseKeyOption();
    void parseValue();
    // Both leave the data in data_; strings say whether it is one byte per unit.
    bool parseStringData(const char*& p);
    void parseHexData(const char*& p);
    void addValue(std::string_view name, DWORD type, bool narrow);
    void expectLineEnd(const char* p, const char* what);
    void setTime(RegKey* key, FileTime t);

    std::string_view text_;
    std::string fileName_;
    std::function<void(const char*)> release_;
    const char* pos_;
    const char* lineBegin_ = nullptr;
    const char* lineEnd_ = nullptr;
    bool lineHadNewline_ = false;
    const char* lastRelease_;
    std::size_t lineNo_ = 0;

    HiveHeader header_;
    RegKey* root_ = nullptr;
    RootSection* rootSection_ = nullptr;
    FileTime now_ = 0;

    // The key being read and what its section said so far.
    RegKey* key_ = nullptr;
    FileTime lineTime_ = 0;
    bool hasTime_ = false;
    FileTime time_ = 0;
    RegValueList values_;
    std::vector<std::uint32_t> valueHashes_; // of the upper-case names, to skip most compares
    std::unordered_map<std::string, std::size_t> valueIndex_; // upper-case name -> index

    // Path of the previous key, to reuse its ancestors (files list keys depth first).
    std::vector<RegKey*> stack_;
    std::vector<std::u16string_view> parts_;
    std::u16string units_;
    std::string name_; // the name of the value being read
    std::string data_; // a value's data being read
};

} // namespace lx::platform::hive
