// A translation for tests that shows which key was asked for: "$key" becomes "<key>" (in one
// buffer, which the next answer overwrites), any other text stays as it is.
#pragma once

#include "framework/dict.h"
#include "framework/zstring.h"
#include "game/base/translation.h"

#include <string>

namespace zanTest {

class BracketTranslation : public zanTranslation {
  public:
    void Init() override {}
    const char *GetString(int) override { return nullptr; }
    const char *GetString(const char *) override { return nullptr; }
    const char *TranslateString(const char *text) override {
        if (text[0] != '$') {
            return text;
        }
        last = "<" + std::string(text + 1) + ">";
        return last.c_str();
    }
    zanStr TranslateStringWithArgs(const char *text, const zanDict &) override {
        return TranslateString(text);
    }
    std::string last;
};

} // namespace zanTest
