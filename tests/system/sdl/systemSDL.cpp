#include "system/sdl/systemSDL.h"

#include <gtest/gtest.h>

using box_t = zanSystem::msgBoxData_s;

TEST(SystemSDL, HeadlessAnswerPicksNamedThenDefaultThenFirst) {
    const box_t::button_s yesNo[] = {{0, 1, "No"}, {zanSystem::MSGBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Yes"}};
    const box_t::button_s plain[] = {{0, 7, "Only"}, {0, 8, "Other"}};
    const box_t withDefault = {zanSystem::MSGBOX_INFORMATION, "Info", "text", 2, yesNo};
    const box_t withoutDefault = {zanSystem::MSGBOX_INFORMATION, "Info", "text", 2, plain};
    const box_t empty = {zanSystem::MSGBOX_INFORMATION, "Info", "text", 0, nullptr};

    struct Case {
        const box_t *box;
        const char *headless;
        int expected;
    };
    const Case cases[] = {
        {&withDefault, "1", 0}, {&withDefault, "No", 1}, {&withDefault, "Yes", 0},
        {&withoutDefault, "1", 7}, {&withoutDefault, "Other", 8}, {&empty, "1", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, zanSystemSDL::HeadlessAnswer(*c.box, c.headless)) << c.headless;
    }
}
