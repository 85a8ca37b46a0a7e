// libFuzzer entry for the zip reader: the input is an archive file, opened both from the disk
// and as a memory image, walked, searched and read through every call. Any read outside a
// buffer, leak or endless loop is a finding.
#include "framework/unzip/unzip.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The process id keeps fuzzer processes running side by side from overwriting each other's
// archive.
std::string InputPath() {
    static const std::string path = "/tmp/zan_unzip_fuzz_" + std::to_string(getpid()) + ".zip";
    return path;
}

// Leaves the archive open for the caller to close. Return codes are mostly ignored, so later calls
// also run on whatever state a failed one left.
void Exercise(void *zip) {
    unz_global_info_s global;
    unzGetGlobalInfo(zip, &global);
    char comment[64];
    unzGetGlobalComment(zip, comment, sizeof(comment));

    std::vector<unsigned long> positions;
    int entries = 0;
    // The cap also ends a walk that the search at the bottom of the loop keeps moving back: with
    // two entries of one name, it can land on the first again and again.
    for (int err = unzGoToFirstFile(zip); err == UNZ_OK && entries < 64;
         err = unzGoToNextFile(zip), ++entries) {
        unz_file_info_s info;
        char name[300];
        char extra[32];
        char entryComment[32];
        unzGetCurrentFileInfo(zip, &info, name, sizeof(name) - 1, extra, sizeof(extra), entryComment,
                              sizeof(entryComment));
        // Ends the name even when the entry's own fills all 299 bytes offered, since the search
        // below reads it as a C string.
        name[sizeof(name) - 1] = 0;
        unsigned long position = 0;
        unzGetCurrentFileInfoPosition(zip, &position);
        positions.push_back(position);
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            continue;
        }
        unzGetLocalExtrafield(zip, nullptr, 0);
        unzGetLocalExtrafield(zip, extra, sizeof(extra));
        // Bounded: a small input may claim gigabytes of output.
        char data[4096];
        // At most 64 reads of 4096 bytes, 256 KB per entry.
        for (int chunk = 0; chunk < 64; ++chunk) {
            if (unzReadCurrentFile(zip, data, sizeof(data)) <= 0) {
                break;
            }
            unzGetCurrentFileInfo(zip, nullptr, name, 16, nullptr, 0, nullptr, 0);
        }
        unztell(zip);
        unzeof(zip);
        unzCloseCurrentFile(zip);
        unzLocateFile(zip, name, entries % 2);
    }
    for (unsigned long position : positions) {
        // Even positions are restored as recorded; odd ones are moved one byte off, so 101 becomes
        // 102.
        unzSetCurrentFileInfoPosition(zip, position + (position & 1));
    }
    unzSetCurrentFileInfoPosition(zip, ~0ul);
    unzLocateFile(zip, "defs/x.txt", 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string path = InputPath();
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    fwrite(data, 1, size, file);
    fclose(file);
    for (bool loadToRAM : {false, true}) {
        void *zip = unzOpen(path.c_str(), loadToRAM);
        if (zip != nullptr) {
            Exercise(zip);
            void *again = unzReOpen(path.c_str(), zip);
            if (again != nullptr) {
                unzGoToFirstFile(again);
                // The entry stays open on purpose: closing the archive must also release its read
                // state.
                unzOpenCurrentFile(again);
                unzClose(again);
            }
            unzClose(zip);
        }
    }
    unlink(path.c_str());
    return 0;
}
