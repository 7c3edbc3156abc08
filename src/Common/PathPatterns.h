#pragma once
// The path patterns the scanners search in prepared texts, compiled once per process.
//
// They are written for PCRE2: "\s" is spelt out as space, tab, line feed, carriage return and
// form feed (PCRE2's "\s" also takes the vertical tab), and a hyphen placed before a class escape
// is escaped ("_\-"), which PCRE2 would otherwise reject.

#include "Common/PathPattern.h"

namespace lx::common {

// P1 "^[C-Zc-z]:\\.*": a text starting with a drive C: to Z:; the match is the whole text.
const PathPattern& PatternP1();
// P1 unanchored: from the first such drive to the end.
const PathPattern& PatternP1Unanchored();
// P1 with upper-case drive letters only, unanchored.
const PathPattern& PatternP1Upper();
// From the first drive to the last "exe" of the text.
const PathPattern& PatternP1Exe();
// P2: a drive, a run of path characters (dots included), a dot and an extension of 3+.
const PathPattern& PatternP2();
const PathPattern& PatternP2Anchored();
// P3: as P2 without dots in the run; the extension is 1+ characters then [-_.\dA-Za-z]*.
const PathPattern& PatternP3();
const PathPattern& PatternP3Anchored();
// P4: from the first drive to the end (its group always ends empty or at the end).
const PathPattern& PatternP4();
// P5: from the first drive, lazily, up to and including the first , : ; or double quote.
const PathPattern& PatternP5();
// P6: as P5, white space also ending the match.
const PathPattern& PatternP6();
// PK: from the start of a key path to its last "}" that has a "{" before it.
const PathPattern& PatternPK();
// Configuration-file lines: group 1 the entry name, group 2 the path (P3 shape, then any).
const PathPattern& PatternConfigLine();
const PathPattern& PatternConfigLineAny();

} // namespace lx::common
