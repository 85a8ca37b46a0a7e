// How mcpp gets the package file system's view of the files: while the parser runs the
// preprocessor, every file call mcpp makes is answered from the packages (and loose files in
// loose mode) and none reaches the disk.
//
//     zanMcppFiles::run_t run = zanMcppFiles::Run(argc, argv, "defs/mapInfo.txt", inputStream);
//     if (run.diagnostics != nullptr) { ... } // else run.output is the preprocessed text
//
// Debian's libmcpp knows no open callback: it checks each candidate file with stat (glibc's
// __xstat), makes names absolute with getcwd, follows links with readlink, takes extra include
// folders from getenv("INCLUDE") and opens files with fopen. The build links a copy of the
// static library in which mcpp's references to exactly these five calls are renamed to
// zan_mcpp_xstat, zan_mcpp_getcwd, zan_mcpp_readlink, zan_mcpp_getenv and zan_mcpp_fopen
// (objcopy --redefine-sym at configure time, checked with nm; see source/CMakeLists.txt), so
// only mcpp's own calls come here; the library itself is linked as it is, unchanged.
// mcpp's malloc and realloc are renamed the same way (zan_mcpp_malloc, zan_mcpp_realloc): its
// macro lookup compares past the end of its records, and every block it gets carries zeroed
// padding that those reads stay inside. The configure step fails when the library allocates
// through any other function. The string copy of its encoding names is renamed as well, in the
// one member that makes it (core/parser/mcppCopy.cpp tells why).
// This was chosen over:
// - the linker's --wrap: it redirects every caller in the program, also the package file
//   system's own stat and fopen of loose files, which run inside mcpp's open calls, and the
//   sanitizers' view of them;
// - copying the needed entries into a private temporary folder: which headers a file needs is
//   only known while mcpp runs (conditionals, macros), and files on disk outlive a crash;
// - defining fopen in the program: it replaces libc's for everyone.
//
// During a Run:
// - getcwd answers "/", the root of the package tree; mcpp then names files "//defs/a.txt".
//   Package names come from mcpp's paths by dropping empty and "." components and resolving
//   "..", so "//defs/actors/../common.h" is "defs/common.h"; mcpp itself refuses an include
//   that climbs above the root.
// - stat answers a regular file for a name the package file system has (FileExists, so loose
//   files win in loose mode) and a folder for the root; nothing else exists, so the system
//   include folders drop out. mcpp does not use the size, which stays 0.
// - mcpp's first open is its main input: it gets the stream the caller opened already, so it
//   cannot fail (with this libmcpp, a run that stops at its input breaks every later run).
//   Every other open is zan::mcpp_fopen of the package name, each with its own copy of the
//   bytes, wrapped in a FILE* (glibc's fopencookie) that reads with carriage returns dropped.
//   Opens for writing fail.
// - readlink finds no links; getenv finds nothing.
// - The output and the messages go to buffers of this file (mcpp_set_out_func) rather than to
//   mcpp's memory buffers: two of mcpp's messages (#error and #pragma MCPP warning) use the
//   file's own text as their printf format, so "#error %n" would write through a stray
//   pointer. A format that is not one of the program's constant texts (which live in a
//   read-only segment) is therefore written as plain text.
// Outside a Run the five calls go to libc unchanged and mcpp's own output functions are
// back, for other users of libmcpp.
//
// Main thread only.
#pragma once

#include "framework/zstring.h"

struct mcppStream_t;

class zanMcppFiles {
  public:
    struct run_t {
        int status;
        // Whether mcpp read its input through the caller's stream: false only when this
        // program's libmcpp is not the redirected copy.
        bool inputRead;
        // What mcpp wrote, each null when nothing was; valid until the next Run.
        const char *output;
        const char *diagnostics;
        const char *debug;
    };

    // mcpp_lib_main(argc, argv) with the file calls and the output above. input is the stream
    // of the main input, which argv names as inputArgument; Run owns it (mcpp closes it, or
    // Run does when mcpp never opened it).
    static run_t Run(int argc, char **argv, const char *inputArgument, mcppStream_t *input);

    // The package name a path of mcpp's stands for ("" for the root).
    static zanStr PackageName(const char *path);

    // True while a Run is inside mcpp_lib_main.
    static bool Running();
};
