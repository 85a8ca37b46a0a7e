// The translation service's implementation: the five table files "localization/loc_<language>.txt"
// read through the package file system, their UTF-8 turned into the one-byte character set of
// the game's fonts. The start-up wiring installs it behind zanGame::cTranslation
// (game/base/translation.h); "dumplocalizedtext" prints every table.
//
//     zanGame::cTranslation = &zanGameUI::Translation();
//     zanGame::cTranslation->Init();
//
// A table file is a list of entries: "text" takes the next index, name = "text" also registers
// the name for it. Main thread only.
#pragma once

#include "game/base/translation.h"

class zanTranslationLocal : public zanTranslation {
  public:
    // The table file of each language, under "localization/".
    static const char *const g_pLocalizationFiles[NUM_LANGUAGES];

    // Reads the five tables anew; a missing file leaves its language empty.
    void Init() override;
    const char *GetString(int index) override;
    const char *GetString(const char *name) override;
    const char *TranslateString(const char *text) override;
    zanStr TranslateStringWithArgs(const char *text, const zanDict &args) override;

    // Prints every table: its file name, then each index and string.
    void Dump() const;

  private:
    void ParseLocalizationFile(const char *file, languages_t language);
    // Appends the table text of one string token to the language's strings.
    void UTF8ToString(languages_t language, const char *text);
};

namespace zanGameUI {
// The one service.
zanTranslationLocal &Translation();
} // namespace zanGameUI
