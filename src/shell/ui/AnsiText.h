#pragma once
// The program's texts are in the ANSI code page (UTF-8 unless the machine declares
// Windows-1252); the window toolkit speaks Unicode.

#include "platform/text/Encoding.h"

#include <QString>
#include <string>
#include <string_view>

namespace lx::ui {

inline QString FromAnsi(std::string_view text) {
    return QString::fromStdString(text::ansiToUtf8(text));
}

inline std::string ToAnsi(const QString& text) {
    return text::utf8ToAnsi(text.toStdString());
}

} // namespace lx::ui
