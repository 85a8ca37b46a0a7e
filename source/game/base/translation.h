// The translation service: every user-visible text may be a key ("$str_" and a number, or "$"
// and a name) resolved in the language of g_language. One table file per language is read at
// start-up and kept in memory; the language is picked again on every lookup, so a change of
// g_language shows at the next text drawn. The start-up wiring installs the implementation
// behind zanGame::cTranslation; until then the pointer is null and texts show as given.
//
//     label = zanGame::cTranslation->TranslateString("$str_059");  // "Back", or the key itself
//
// A table holds the strings of its file in file order, named or not: a name only points at the
// index its string got, so "$str_N" reaches named strings too. Main thread only.
#pragma once

#include "core/cvar.h"
#include "framework/array.h"
#include "framework/tMap.h"
#include "framework/zstring.h"

class zanDict;

// The languages, in the order of their table files and of g_language's values.
enum languages_t : int {
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_FRENCH = 1,
    LANGUAGE_GERMAN = 2,
    LANGUAGE_ITALIAN = 3,
    LANGUAGE_SPANISH = 4,
    NUM_LANGUAGES = 5,
};

class zanTranslation {
  public:
    // "g_language": -1 (the default) follows the system's language on the first lookup.
    static zanCvar cvarLanguage;

    virtual ~zanTranslation() = default;
    // Loads the five localization tables.
    virtual void Init() = 0;
    // The string of that number in the current language, or null.
    virtual const char *GetString(int index) = 0;
    // The string registered under that name in the current language, or null.
    virtual const char *GetString(const char *name) = 0;
    // The text of a key at the very start of text, or text itself (a null text counts as "").
    virtual const char *TranslateString(const char *text) = 0;
    // TranslateString, then every key of args replaced by its value.
    virtual zanStr TranslateStringWithArgs(const char *text, const zanDict &args) = 0;

    // The language g_language names; a value outside the languages is replaced by the system's
    // language (English when that is none of them) and stored back.
    int GetLanguage();

  protected:
    // Per language: the strings in file order, and the names with the index of their string
    // (the name defined last is found first).
    zanArray<zanStr> strings[NUM_LANGUAGES];
    zanTMap<unsigned int, zanStr, const char *> names[NUM_LANGUAGES];
    int currentLanguage = LANGUAGE_ENGLISH; // the language of the last lookup
};

namespace zanGame {
extern zanTranslation *cTranslation;
}
