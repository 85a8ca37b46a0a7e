// The preprocessor run with exactly the arguments the parser gives it, under valgrind's memcheck
// (tests/CMakeLists.txt): a read of memory nobody wrote, anywhere in libmcpp's handling of those
// options or in its state from one run to the next, fails the test every time, whatever the
// stack happens to hold. The sanitized programs cannot show it: AddressSanitizer does not see
// unset reads, and valgrind cannot run a sanitized program. So this program is built without
// the sanitizers and links the library alone.
extern "C" {
#include <mcpp_lib.h>
}

#include "core/parser/mcppOptions.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One run with the parser's fixed head and one define, as zanParser::Open makes it.
bool RunOnce(const std::string &input) {
    std::vector<std::string> arguments;
    for (int i = 0; i < MCPP_NUM_FIXED_ARGUMENTS; i++) {
        arguments.emplace_back(i == MCPP_INPUT_ARGUMENT ? input.c_str() : MCPP_FIXED_ARGUMENTS[i]);
    }
    arguments.emplace_back("-D ZAN_MACOSX");
    std::vector<char *> argv;
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    mcpp_use_mem_buffers(1);
    const int status = mcpp_lib_main(static_cast<int>(arguments.size()), argv.data());
    const char *output = mcpp_get_mem_buffer(OUT);
    const char *diagnostics = mcpp_get_mem_buffer(ERR);
    if (status != 0 || diagnostics != nullptr || output == nullptr ||
        strstr(output, "ZAN_MACOSX") != nullptr || strstr(output, "value = 1") == nullptr) {
        fprintf(stderr, "mcppMemcheck: status %d, output [%s], diagnostics [%s]\n", status,
                output != nullptr ? output : "", diagnostics != nullptr ? diagnostics : "");
        return false;
    }
    return true;
}

// A file of that text in the temporary folder; empty when it cannot be written.
std::string WriteInput(const char *text) {
    const char *folder = getenv("TMPDIR");
    std::string path =
        std::string(folder != nullptr && folder[0] != 0 ? folder : "/tmp") + "/mcppMemcheck.XXXXXX";
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0) {
        perror("mcppMemcheck: mkstemp");
        return "";
    }
    const ssize_t length = static_cast<ssize_t>(strlen(text));
    const bool written = write(descriptor, text, static_cast<size_t>(length)) == length;
    close(descriptor);
    if (!written) {
        unlink(path.c_str());
        return "";
    }
    return path;
}

} // namespace

int main() {
    // The options alone, then a text that names its own encoding: the pragma reaches the same
    // copy of the name into a 20-byte buffer as the option does, with a name of four letters.
    const char *const texts[] = {
        "#ifdef ZAN_MACOSX\nvalue = 1\n#endif\n",
        "#pragma __setlocale(\"utf8\")\n#ifdef ZAN_MACOSX\nvalue = 1\n#endif\n",
        "#pragma __setlocale(\"C\")\n#pragma __setlocale(\"\")\n#ifdef ZAN_MACOSX\nvalue = 1\n#endif\n",
    };
    bool ran = true;
    for (const char *text : texts) {
        const std::string path = WriteInput(text);
        // Two runs: the second starts from whatever the first left in the library's globals.
        ran = ran && !path.empty() && RunOnce(path) && RunOnce(path);
        if (!path.empty()) {
            unlink(path.c_str());
        }
    }
    return ran ? 0 : 1;
}
