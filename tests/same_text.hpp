// Compares two texts and, where they differ, says where in a few lines.
// GoogleTest's own EXPECT_EQ prints both texts whole and a diff of their
// lines, which for the megabytes of a broken kernel's output is hundreds of
// megabytes of log and minutes of time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace hexarray::testing {

namespace same_text_detail {

inline constexpr std::size_t shown_width = 100;  // characters of a line shown
inline constexpr int lines_before = 2, lines_after = 2;

// Where the line holding offset `at` starts.
inline std::size_t line_start(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    const std::size_t newline = text.rfind('\n', at - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

// At most shown_width characters of `line` around `column` (from 0), with
// anything unprintable escaped.
inline std::string shown(std::string_view line, std::size_t column) {
    std::size_t from = 0;
    if (line.size() > shown_width && column > shown_width / 2)
        from = std::min(column - shown_width / 2, line.size() - shown_width);
    std::string out = from > 0 ? "..." : "";
    for (const char c : line.substr(from, shown_width)) {
        if (c >= ' ' && c <= '~' && c != '\\') {
            out += c;
        } else {
            char escaped[8];
            (void)std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
        }
    }
    if (from + shown_width < line.size()) out += "...";
    return out;
}

// The lines of `text` around the one that holds offset `at`, which is line
// `line`; that one is marked.
inline std::string lines_around(std::string_view text, std::size_t at, std::size_t line, std::size_t column) {
    const std::size_t marked = line_start(text, at);
    std::size_t start = marked;
    for (int i = 0; i < lines_before && start > 0; ++i, --line) start = line_start(text, start - 1);
    std::string out;
    for (int after = -1; after < lines_after; ++line) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        out += (start == marked ? "  > line " : "    line ") + std::to_string(line) + ": " +
               shown(text.substr(start, end - start), column);
        if (newline == std::string_view::npos) {
            out += " <end of text>\n";
            break;
        }
        out += '\n';
        if (start >= marked) ++after;
        start = newline + 1;
    }
    return out;
}

}  // namespace same_text_detail

// Success where `got` and `want` are equal; otherwise their lengths, the
// first offset where they part with its line and column (from 1), and the
// lines around it in each.
inline ::testing::AssertionResult same_text(std::string_view got, std::string_view want) {
    if (got == want) return ::testing::AssertionSuccess();
    using namespace same_text_detail;
    const std::size_t common = std::min(got.size(), want.size());
    std::size_t at = 0;
    while (at < common && got[at] == want[at]) ++at;
    // Both texts are the same up to `at`, so it has one line and column.
    const std::string_view before = got.substr(0, at);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t column = at - line_start(got, at);
    return ::testing::AssertionFailure() << "the texts differ: got " << got.size() << " characters, want "
                                         << want.size() << "; first at offset " << at << " (line " << line
                                         << ", column " << column + 1 << ")\ngot:\n"
                                         << lines_around(got, at, line, column) << "want:\n"
                                         << lines_around(want, at, line, column);
}

}  // namespace hexarray::testing
