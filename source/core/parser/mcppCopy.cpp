// The string copy of libmcpp's encoding names, renamed from __strcpy_chk to zan_mcpp_strcpy_chk
// in the one library member that holds it (mbchar.o; see source/CMakeLists.txt). The library
// copies an encoding name, from "-e" or from "#pragma __setlocale" in any text it reads, into a
// 20-byte buffer and then tests the buffer's sixth byte for the "." of a locale prefix; after a
// name of four letters or fewer that byte is one it never wrote, and the encoding it settled on
// hung on whatever the stack held. The compiler passes that buffer's whole size, so the copy here
// writes all of it, the string and zeros behind it, and nothing the library reads back is left
// unset. Other members pass a whole buffer's size for copies into its middle, which is why no
// other copy is renamed. Nothing here depends on the engine: the preprocessor's memcheck program
// links this file with the library alone.
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" char *zan_mcpp_strcpy_chk(char *destination, const char *source, size_t destinationSize) {
    const size_t length = strlen(source);
    // The fortified copy's own promise: a copy that would not fit ends the program.
    if (length >= destinationSize) {
        abort();
    }
    memcpy(destination, source, length + 1);
    memset(destination + length + 1, 0, destinationSize - length - 1);
    return destination;
}
