// Every test program keeps what its tests write under one folder of its own, removed when its
// tests are done. A death test's child runs the test again up to its statement and then leaves
// through _exit, a crash or the fatal error's path, so no destructor of the child removes the
// scratch folders the test made; the child inherits this folder as its temporary folder, and the
// program that started it removes them with its own. The games that end-to-end tests start
// inherit it as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class programScratch_t : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zan_program_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            // The tests then write where they would have written without it.
            ADD_FAILURE() << "programScratch: mkdtemp failed for " << pattern;
            return;
        }
        folder = pattern;
        Remember("TMPDIR", formerTmpdir);
        Remember("TEST_TMPDIR", formerTestTmpdir);
        // GoogleTest's TempDir() reads TEST_TMPDIR first, with its closing slash.
        setenv("TMPDIR", folder.c_str(), 1);
        setenv("TEST_TMPDIR", (folder + "/").c_str(), 1);
    }

    void TearDown() override {
        if (folder.empty()) {
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        Restore("TMPDIR", formerTmpdir);
        Restore("TEST_TMPDIR", formerTestTmpdir);
    }

  private:
    // What a variable held before, and whether it was set at all.
    struct former_t {
        bool set = false;
        std::string value;
    };

    static void Remember(const char *name, former_t &former) {
        const char *value = std::getenv(name);
        former.set = value != nullptr;
        former.value = value != nullptr ? value : "";
    }

    static void Restore(const char *name, const former_t &former) {
        if (former.set) {
            setenv(name, former.value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::string folder;
    former_t formerTmpdir;
    former_t formerTestTmpdir;
};

// GoogleTest owns and deletes the environment.
[[maybe_unused]] ::testing::Environment *const programScratch =
    ::testing::AddGlobalTestEnvironment(new programScratch_t);

} // namespace
