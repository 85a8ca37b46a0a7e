// How the content generators write what they make: the file's folders first, then its bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// False, after a message that names the tool and the path, when a folder or the file cannot be
// made or the bytes cannot all be written.
inline bool WriteGeneratedFile(const char *tool, const std::string &path, const std::vector<uint8_t> &bytes) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
    }
    if (error) {
        fprintf(stderr, "%s: cannot create %s\n", tool, folder.c_str());
        return false;
    }
    FILE *out = fopen(path.c_str(), "wb");
    if (out == nullptr) {
        fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return false;
    }
    const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (fclose(out) != 0 || !written) {
        fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return false;
    }
    return true;
}
