// The language setting every implementation of the translation service shares; it lives with
// the interface so that the front end's callers and any room below it read it alike.
#include "game/base/translation.h"

#include "system/system.h"

zanCvar zanTranslation::cvarLanguage("g_language", CVF_INT | CVF_CONFIG, "-1", -1.0f,
                                     static_cast<float>(NUM_LANGUAGES - 1), "Language Localization");

int zanTranslation::GetLanguage() {
    int language = cvarLanguage.GetInt();
    if (language >= 0 && language < NUM_LANGUAGES) {
        return language;
    }
    language = zan::cSystem->GetSystemLanguage();
    if (language < 0 || language >= NUM_LANGUAGES) {
        language = LANGUAGE_ENGLISH;
    }
    cvarLanguage.Set(language);
    return language;
}
