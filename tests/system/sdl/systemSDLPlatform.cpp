/*
 * Checks the parts of the SDL system service that lean on the platform: where the data folder is,
 * how a moment becomes a calendar record, and loading shared objects. The folder and date logic is
 * tested through static functions with chosen input, then the service's own methods are compared
 * with what those functions or the C library give for the running program and the current time.
 */
#include "system/sdl/systemSDL.h"

#include "support/testFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>

TEST(SystemPlatform, BaseDirectoryIsTheProgramFolderWithGameQarElseTheInstalledData) {
    zanTestFolder build;
    // Only the presence of a plain file by this name counts here, not whether it is a readable
    // package.
    build.Write("game.qar", "PK");
    zanTestFolder installed;
    installed.MakeFolder("bin");
    // A folder called game.qar is no package.
    installed.MakeFolder("bin/game.qar");

    struct Case {
        std::string folder;
        std::string expected;
    };
    // A missing final slash is added. Without the package the answer is the share folder beside
    // bin, returned although this test does not create it.
    const Case cases[] = {
        {build.Path() + "/", build.Path() + "/"},
        {build.Path(), build.Path() + "/"},
        {installed / "bin/", installed / "bin/../share/zan/"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.expected.c_str(), zanSystemSDL::BaseDirectoryFor(c.folder.c_str()).c_str())
            << c.folder;
    }
}

TEST(SystemPlatform, BaseDirectoryIsWorkedOutOnceFromTheRunningProgram) {
    char *programFolder = SDL_GetBasePath();
    ASSERT_NE(nullptr, programFolder);
    const zanStr expected = zanSystemSDL::BaseDirectoryFor(programFolder);
    SDL_free(programFolder);

    const char *first = zan::cSystem->GetBaseDirectory();
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ(expected.c_str(), first);
    // Compares addresses and not text, so a second computation into a new buffer would fail.
    EXPECT_EQ(first, zan::cSystem->GetBaseDirectory()) << "kept after the first request";
}

TEST(SystemPlatform, DateAndTimeFollowTheRuntimeLibrary) {
    struct Case {
        int year, month, day, hour, minute, second;
        const char *text;
    };
    const Case cases[] = {
        {2024, 0, 15, 12, 34, 56, "Mon Jan 15 12:34:56 2024\n"},
        {1999, 11, 31, 23, 59, 58, "Fri Dec 31 23:59:58 1999\n"},
        {2000, 1, 29, 0, 0, 0, "Tue Feb 29 00:00:00 2000\n"},
    };
    for (const Case &c : cases) {
        struct tm local = {};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        // With -1, mktime settles daylight saving itself. It reads the fields as local time, so
        // the round trip does not hinge on a fixed time zone.
        local.tm_isdst = -1;
        const time_t when = mktime(&local);

        zanSystem::dateAndTime_s record = {};
        zanSystemSDL::FillDateAndTime(when, &record);
        // Years count from 1900 and months from 0, so January 2024 is stored as 124 and 0.
        EXPECT_EQ(c.year - 1900, record.year) << c.text;
        EXPECT_EQ(c.month, record.month) << c.text;
        EXPECT_EQ(c.day, record.day) << c.text;
        EXPECT_EQ(c.hour, record.hours) << c.text;
        EXPECT_EQ(c.minute, record.minutes) << c.text;
        EXPECT_EQ(c.second, record.seconds) << c.text;
        EXPECT_STREQ(c.text, record.text.c_str());
    }

    // Now, read twice around the call: the record matches one of the two moments.
    const time_t before = time(nullptr);
    zanSystem::dateAndTime_s now = {};
    zan::cSystem->GetDateAndTime(&now);
    const time_t after = time(nullptr);
    struct tm a = {}, b = {};
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    EXPECT_TRUE((now.seconds == a.tm_sec && now.minutes == a.tm_min && now.year == a.tm_year) ||
                (now.seconds == b.tm_sec && now.minutes == b.tm_min && now.year == b.tm_year));
    EXPECT_EQ('\n', now.text[now.text.Length() - 1]);
}

TEST(SystemPlatform, SharedObjectsThatAreMissingGiveNull) {
    EXPECT_EQ(nullptr, zan::cSystem->LoadObject("/nonexistent/libnothing.so"));
    EXPECT_EQ(nullptr, zan::cSystem->LoadObject(nullptr));
    EXPECT_EQ(nullptr, zan::cSystem->LoadObjectFunction(nullptr, "SDL_Init"));
    // Has no result to check; it only has to return.
    zan::cSystem->UnloadObject(nullptr);

    // A library the test program itself uses, so it can be expected to be present.
    void *sdl = zan::cSystem->LoadObject("libSDL2-2.0.so.0");
    ASSERT_NE(nullptr, sdl);
    EXPECT_NE(nullptr, zan::cSystem->LoadObjectFunction(sdl, "SDL_GetVersion"));
    EXPECT_EQ(nullptr, zan::cSystem->LoadObjectFunction(sdl, "zan_no_such_function"));
    zan::cSystem->UnloadObject(sdl);
}
