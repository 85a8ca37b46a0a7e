// A scratch folder for one test: created empty under the system's temporary folder and removed
// with everything in it when the test ends. The package, directory and stream tests lay out
// their base folders, loose files and packages in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class zanTestFolder {
  public:
    zanTestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zan_test_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
        }
        root = pattern;
    }
    ~zanTestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    zanTestFolder(const zanTestFolder &) = delete;
    zanTestFolder &operator=(const zanTestFolder &) = delete;

    const std::string &Path() const { return root; }
    std::string operator/(const std::string &relative) const { return root + "/" + relative; }

    // Writes the bytes to a file below the folder, creating its parent folders; the full path.
    std::string Write(const std::string &relative, const std::string &bytes) const {
        const std::filesystem::path full = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full.string();
    }

    std::string MakeFolder(const std::string &relative) const {
        const std::filesystem::path full = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(full);
        return full.string();
    }

  private:
    std::string root;
};
