// What the menu framework's files share and nothing outside the front end needs: the game's menu
// action word, the three feedback sounds, translated texts and the game's shadowed text.
#pragma once

#include <cstdint>

class zanFont;

namespace zanMenuLocal {

// Played through the game object: selection moved or value changed, item activated, input on a
// disabled item.
constexpr const char *SOUND_MOVE = "sounds/shaders/ready_pistol.zsnd";
constexpr const char *SOUND_ACTIVATE = "sounds/shaders/auto_shotgun_shot.zsnd";
constexpr const char *SOUND_DISABLED = "sounds/shaders/menu_item_disabled.zsnd";

// The game object's menu action word (MA_ bits), which the menu commands set and the game clears
// after every tic.
int &ActionBits();
void PlaySound(const char *shader);

// The text in the current language when the translation service is installed (a key it does not
// know shows as it stands), else the text as given; valid until the next lookup.
const char *Translate(const char *text);
// The current language, English (0) while no translation service is installed.
int Language();

// Text with the game's drop shadow: first offset right and down by shadow x scale in the colours
// at a quarter of their brightness (alpha kept), then the text itself. Packed colours, red in the
// lowest byte. Nothing without a font.
void DrawShadowedString(zanFont *font, const char *text, float x, float y, float scale, bool centred,
                        uint32_t top, uint32_t bottom, float shadow);
// The big font's shadow is 4 units per scale, the small font's 2.
void DrawBigString(const char *text, float x, float y, float scale, bool centred, uint32_t top,
                   uint32_t bottom);
void DrawSmallString(const char *text, float x, float y, float scale, bool centred, uint32_t top,
                     uint32_t bottom);

} // namespace zanMenuLocal
