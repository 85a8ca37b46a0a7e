// Text helpers of the tests: a literal pattern for death-test messages, the lines of a printed
// text, and a whole file's bytes.
//
//     EXPECT_EXIT(..., ExitedWithFailure, zanTest::Literal("Error (x.def): bad [token]"));
//     const std::vector<std::string> lines = zanTest::Lines(printed.Text());
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zanTest {

// Death-test messages are extended regular expressions; this matches text literally.
inline std::string Literal(const std::string &text) {
    std::string pattern;
    for (char c : text) {
        if (strchr(".[]{}()*+?^$|\\", c) != nullptr) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

// The lines of text without their line ends; a last line without one counts too.
inline std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Every byte of the file; empty when it cannot be read.
inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace zanTest
