#include "system/sdl/systemSDL.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static zanSystemSDL systemLocal;
zanSystem *zan::cSystem = &systemLocal;

void zanSystemSDL::Shutdown() {
    // No static destructor or exit handler may run: services stop in order here and the
    // process ends at once.
    fflush(stdout);
    fflush(stderr);
    _exit(exitStatus);
}

int zanSystemSDL::HeadlessAnswer(const msgBoxData_s &data, const char *headless) {
    if (data.numButtons <= 0 || data.buttons == nullptr) {
        return -1;
    }
    for (int i = 0; i < data.numButtons; i++) {
        const char *text = data.buttons[i].text;
        if (text != nullptr && strcmp(text, headless) == 0) {
            return data.buttons[i].buttonID;
        }
    }
    for (int i = 0; i < data.numButtons; i++) {
        if (data.buttons[i].flags & MSGBOX_BUTTON_RETURNKEY_DEFAULT) {
            return data.buttons[i].buttonID;
        }
    }
    return data.buttons[0].buttonID;
}

int zanSystemSDL::ShowMessageBox(const msgBoxData_s &data) {
    const char *message = data.message != nullptr ? data.message : "";
    fprintf(stderr, "ShowMessageBox - %s\n", message);
    fflush(stderr);

    const char *headless = getenv("ZAN_HEADLESS");
    if (headless != nullptr) {
        const int answer = HeadlessAnswer(data, headless);
        fprintf(stderr, "ShowMessageBox - headless answer %d\n", answer);
        fflush(stderr);
        return answer;
    }

    SDL_MessageBoxButtonData buttons[16];
    const int count = data.numButtons < 16 ? data.numButtons : 16;
    for (int i = 0; i < count; i++) {
        buttons[i].flags = data.buttons[i].flags;
        buttons[i].buttonid = data.buttons[i].buttonID;
        buttons[i].text = data.buttons[i].text;
    }
    SDL_MessageBoxData box = {};
    box.flags = data.flags;
    box.window = nullptr;
    box.title = data.title;
    box.message = message;
    box.numbuttons = count;
    box.buttons = buttons;

    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No display to show it on: the text is already on standard error.
        return -1;
    }
    return pressed;
}
