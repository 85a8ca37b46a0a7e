// The SDL implementation of the system object. Only the system layer and its tests include
// this header; everything else goes through zanSystem and zan::cSystem.
#pragma once

#include "system/system.h"

class zanSystemSDL : public zanSystem {
  public:
    [[noreturn]] void Shutdown() override;
    int ShowMessageBox(const msgBoxData_s &data) override;

    // The headless answer to a box: the button whose text ZAN_HEADLESS names, else the
    // Return-key default, else the first button; -1 for a box without buttons.
    static int HeadlessAnswer(const msgBoxData_s &data, const char *headless);
};
