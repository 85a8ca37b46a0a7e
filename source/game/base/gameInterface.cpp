// The game's pointer, the menu screens' table, and the unlocked cheats, kept in cm_password
// between runs.
#include "game/base/gameInterface.h"

#include "framework/zstring.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The cheat word is stored scrambled: its bytes reordered, then mixed with a constant, so that
// the value in config.cfg does not read as a list of cheats.
constexpr uint32_t CHEAT_XOR = 0x5A3CE1B7u;

uint32_t ScrambleCheats(uint32_t word) {
    const uint32_t b0 = word & 0xFF;
    const uint32_t b1 = (word >> 8) & 0xFF;
    const uint32_t b2 = (word >> 16) & 0xFF;
    const uint32_t b3 = (word >> 24) & 0xFF;
    return ((b2 | (b0 << 8) | (b3 << 16) | (b1 << 24))) ^ CHEAT_XOR;
}

uint32_t UnscrambleCheats(uint32_t stored) {
    const uint32_t word = stored ^ CHEAT_XOR;
    const uint32_t b2 = word & 0xFF;
    const uint32_t b0 = (word >> 8) & 0xFF;
    const uint32_t b3 = (word >> 16) & 0xFF;
    const uint32_t b1 = (word >> 24) & 0xFF;
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

// The scrambled form of no cheats, as decimal text.
const char *DefaultCheatKey() {
    static const zanStr key = zanStr::ToStringU(ScrambleCheats(0), 10);
    return key.c_str();
}

void CheatPasswordChanged(zanCvar &) {
    zanGameInterface::InitCheats();
}

} // namespace

zanGameInterface *zanGame::cLocal = nullptr;

zanMenu *zanMenu::screens[NUM_MENUS] = {};

unsigned char zanGameInterface::cheatsEnabled[NUM_CHEATS] = {};
zanCvar zanGameInterface::cvarCheatPassword("cm_password", CVF_STRING | CVF_CONFIG, DefaultCheatKey(),
                                            "It's a secret to everybody.", CheatPasswordChanged);

void zanGameInterface::InitCheats() {
    memset(cheatsEnabled, 0, sizeof(cheatsEnabled));
    const char *text = cvarCheatPassword.GetValue();
    if (text == nullptr) {
        return;
    }
    // A value that is not a whole number (a garbled config) unlocks nothing.
    errno = 0;
    char *end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value > 0xFFFFFFFFul) {
        return;
    }
    if (static_cast<uint32_t>(value) == ScrambleCheats(0)) {
        return;
    }
    const uint32_t word = UnscrambleCheats(static_cast<uint32_t>(value));
    for (int i = 0; i < NUM_CHEATS; i++) {
        cheatsEnabled[i] = (word >> i) & 1u;
    }
}

void zanGameInterface::StoreCheats() {
    uint32_t word = 0;
    for (int i = 0; i < NUM_CHEATS; i++) {
        if (cheatsEnabled[i] != 0) {
            word |= 1u << i;
        }
    }
    cvarCheatPassword.Set(zanStr::ToStringU(ScrambleCheats(word), 10).c_str());
}
