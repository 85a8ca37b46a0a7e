// The fixed head of every argument vector the parser hands the preprocessor: the program's name,
// "-P", the input's name (its slot is null here) and the encoding; the "-D" options follow.
//
// The encoding is spelt "utf-8". libmcpp copies the name into a 20-byte buffer and tests its
// sixth byte for the "." of a locale prefix such as "en_US."; after a four-letter name ("utf8")
// that byte is one it never wrote, so a run's result hung on whatever the stack held there. The
// library drops the "-" when it normalises a name, so "utf-8" is the same encoding.
#pragma once

inline constexpr const char *const MCPP_FIXED_ARGUMENTS[] = {"mcpp.exe", "-P", nullptr, "-e", "utf-8"};
inline constexpr int MCPP_NUM_FIXED_ARGUMENTS =
    static_cast<int>(sizeof(MCPP_FIXED_ARGUMENTS) / sizeof(MCPP_FIXED_ARGUMENTS[0]));
// Where the input's name goes.
inline constexpr int MCPP_INPUT_ARGUMENT = 2;
