#include "Common/PathPatterns.h"

namespace lx::common {

namespace {

// Class bodies shared by several patterns.
#define LX_WS " \\t\\n\\r\\f"
// Besides the ASCII letters, a name may hold "&" and any letter of another script: the bytes
// from 0x80 on, which every character beyond ASCII is made of in UTF-8 (and in Windows-1252).
#define LX_NAME_CHARS "\\dA-Za-z&\\x80-\\xff"
#define LX_RUN_P2 "[\\.\\!\\{\\}\\+~\\(\\)#\\[\\]_\\-" LX_WS LX_NAME_CHARS "\\\\]*"
#define LX_RUN_P3 "[\\!\\{\\}\\+~\\(\\)#\\[\\]_\\-" LX_WS LX_NAME_CHARS "\\\\]*"
#define LX_EXT_P2 "\\.[\\dA-Za-z][\\dA-Za-z][\\dA-Za-z][\\dA-Za-z]*"
#define LX_EXT_P3 "\\.[\\dA-Za-z]+[-_\\.\\dA-Za-z]*"
#define LX_DRIVE "[C-Zc-z]:\\\\"

constexpr const char* kP2 = LX_DRIVE LX_RUN_P2 LX_EXT_P2;
constexpr const char* kP3 = LX_DRIVE LX_RUN_P3 LX_EXT_P3;

} // namespace

const PathPattern& PatternP1() {
    static const PathPattern p("^" LX_DRIVE ".*");
    return p;
}
const PathPattern& PatternP1Unanchored() {
    static const PathPattern p(LX_DRIVE ".*");
    return p;
}
const PathPattern& PatternP1Upper() {
    static const PathPattern p("[C-Z]:\\\\.*");
    return p;
}
const PathPattern& PatternP1Exe() {
    static const PathPattern p(LX_DRIVE ".*exe");
    return p;
}
const PathPattern& PatternP2() {
    static const PathPattern p(kP2);
    return p;
}
const PathPattern& PatternP2Anchored() {
    static const PathPattern p(std::string("^") + kP2);
    return p;
}
const PathPattern& PatternP3() {
    static const PathPattern p(kP3);
    return p;
}
const PathPattern& PatternP3Anchored() {
    static const PathPattern p(std::string("^") + kP3);
    return p;
}
const PathPattern& PatternP4() {
    static const PathPattern p(LX_DRIVE ".*([" LX_WS ":;\\\"] || $)");
    return p;
}
const PathPattern& PatternP5() {
    static const PathPattern p("(" LX_DRIVE ".*?)([,:;\\\"])");
    return p;
}
const PathPattern& PatternP6() {
    static const PathPattern p("(" LX_DRIVE ".*?)([" LX_WS ",:;\\\"])");
    return p;
}
const PathPattern& PatternPK() {
    static const PathPattern p(".*\\{.*\\}");
    return p;
}
const PathPattern& PatternConfigLine() {
    static const PathPattern p("([C-Zc-z]*)=(" LX_DRIVE LX_RUN_P3 LX_EXT_P3 ")");
    return p;
}
const PathPattern& PatternConfigLineAny() {
    static const PathPattern p("([C-Zc-z]*)=(" LX_DRIVE ".*)");
    return p;
}

} // namespace lx::common

#undef LX_WS
#undef LX_NAME_CHARS
#undef LX_RUN_P2
#undef LX_RUN_P3
#undef LX_EXT_P2
#undef LX_EXT_P3
#undef LX_DRIVE
