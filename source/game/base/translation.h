// The translation service: every user-visible text may be a key ("$str_" and a number, or "$"
// and a name) resolved in the language of g_language. The start-up wiring installs the implementation
// behind zanGame::cTranslation; until then the pointer is null and texts show as given.
#pragma once

class zanTranslation {
  public:
    virtual ~zanTranslation() = default;
    // Loads the five localization tables.
    virtual void Init() = 0;
    // The string of that number in the current language, or null.
    virtual const char *GetString(int index) = 0;
    virtual const char *TranslateString(const char *key) = 0;
};

namespace zanGame {
extern zanTranslation *cTranslation;
}
