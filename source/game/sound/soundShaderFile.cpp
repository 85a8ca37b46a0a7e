// Sound shader files: the grammar of ".zsnd" and the cache of parsed files.
#include "core/parser/parser.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "game/sound/soundShaderLocal.h"

// Turns shader text into blocks of sounds and keeps them by path, so that a repeated request
// usually costs only a lookup. Load checks the name, then the cache, and only then opens the text;
// ParseShader reads the list of sounds and hands the body of an envelope to ParseEnvelope. Both
// read from the one lexer that Load opens and closes, so each must leave it exactly at the end of
// its own block. The counter below numbers the blocks of found and missing files alike.
int32_t zanSoundShaderManagerLocal::m_genShaderID = 0;

namespace {

// Ties a key of the text to its bit in soundShader_t::flags. ParseShader tries this table last,
// after the keys that carry values.
struct flagKey_s {
    const char *key;
    uint8_t bit;
};
// All eight bits of the flags byte are taken: a ninth flag needs a wider type here, in the enum
// and in soundShader_t.
const flagKey_s flagKeys[] = {
    {"bLoop", SSF_LOOP},
    {"bEnablePitchEnvelope", SSF_ENABLE_PITCH_ENVELOPE},
    {"bEnableVolumeEnvelope", SSF_ENABLE_VOLUME_ENVELOPE},
    {"bFadeIfObstructed", SSF_FADE_IF_OBSTRUCTED},
    {"bUpdateNoEnvelope", SSF_UPDATE_NO_ENVELOPE},
    {"bFullVolume", SSF_FULL_VOLUME},
    {"bLinkToEnvelope", SSF_LINK_TO_ENVELOPE},
    {"bOneInstancePerSource", SSF_ONE_INSTANCE_PER_SOURCE},
};

// A block left open at the end of the text would otherwise be read for ever.
void NextTokenInBlock(zanLexer *lexer, const char *what) {
    if (!lexer->Find()) {
        lexer->Error("ParseShader: unexpected end of file inside %s", what);
    }
}

} // namespace

// The cache owns the block and voices point into its sounds, so no caller may free it or keep it
// past Shutdown.
soundShaderBlock_s *zanSoundShaderManagerLocal::Load(const zanStr &name) {
    // A longer key would be cut, and the cut key would never match the request again: every
    // request would read the file once more.
    if (name.Length() > MAX_NAME) {
        zan::cLog->Warning("zanSoundShaderManager::Load: a name of %i characters is too long: %.64s...\n",
                           name.Length(), name.c_str());
        return nullptr;
    }
    // A remembered miss is found here too, so a file that turns up later is not read until
    // Shutdown has emptied the table.
    if (zanHashList<soundShaderBlock_s>::hashKey_t *node = blocks.Find(name.c_str())) {
        return &node->data;
    }
    // A missing file stays cached as an empty block: later plays of the name find it and play
    // nothing, up to MAX_MISSING_CACHED of them.
    zanLexer *lexer = zan::cParser->Open(name.c_str(), nullptr);
    // Tested before a block is added: once 1024 misses are remembered, a further missing name
    // leaves no node behind, while files that exist are still cached.
    if (lexer == nullptr && missingCached >= MAX_MISSING_CACHED) {
        return nullptr;
    }
    soundShaderBlock_s *block = blocks.Add(name.c_str(), zan::hb_sound);
    block->name = name;
    block->loaded = false;
    block->shaderID = ++m_genShaderID;
    if (lexer != nullptr) {
        ParseShader(lexer, block);
        zan::cParser->Close();
        block->loaded = true;
    } else {
        missingCached++;
    }
    return block;
}

// Expects the form sounds[2] = { { ... } { ... } } from a freshly opened lexer. Exactly as many
// inner blocks are read as the number says, then the outer closing brace is required.
void zanSoundShaderManagerLocal::ParseShader(zanLexer *lexer, soundShaderBlock_s *block) {
    lexer->Find();
    if (!lexer->Matches("sounds")) {
        lexer->Error("ParseShader: Expected 'sound', found %s", lexer->GetToken());
    }
    lexer->ExpectNextToken(zanLexer::TK_LBRACKET);
    const int count = lexer->GetNumber();
    // Checked before the number sizes an allocation: in the unsigned sum below, -2 would become
    // 4294967295.
    if (count < 0 || count > MAX_SOUNDS) {
        lexer->Error("ParseShader: %i sounds, expected 0 to %i", count, MAX_SOUNDS);
    }
    lexer->ExpectNextToken(zanLexer::TK_RBRACKET);
    lexer->ExpectNextToken(zanLexer::TK_EQUAL);
    lexer->ExpectNextToken(zanLexer::TK_LBRACE);
    // Voices keep pointers to the elements of this array, so a block must not be parsed again
    // while one of its sounds is in use.
    block->sounds.Empty();
    block->sounds.Reallocate(static_cast<unsigned>(count) + 1);
    for (int i = 0; i < count; i++) {
        // The entry goes in with its defaults first, so a key the text leaves out keeps them, such
        // as a priority of 50.
        block->sounds.Push(soundShader_t());
        soundShader_t &s = block->sounds.Last();
        lexer->ExpectNextToken(zanLexer::TK_LBRACE);
        for (;;) {
            NextTokenInBlock(lexer, "a sound");
            if (lexer->GetTokenType() == zanLexer::TK_RBRACE) {
                break;
            }
            if (lexer->Matches("wavefile")) {
                lexer->ExpectNextToken(zanLexer::TK_EQUAL);
                lexer->GetString();
                s.wavefile = lexer->GetStringToken();
            } else if (lexer->Matches("delay")) {
                lexer->ExpectNextToken(zanLexer::TK_EQUAL);
                s.delay = lexer->GetNumber();
            } else if (lexer->Matches("priority")) {
                lexer->ExpectNextToken(zanLexer::TK_EQUAL);
                s.priority = lexer->GetNumber();
            } else if (lexer->Matches("random")) {
                lexer->ExpectNextToken(zanLexer::TK_EQUAL);
                s.random = lexer->GetFloat();
            } else if (lexer->Matches("radioVolume")) {
                lexer->ExpectNextToken(zanLexer::TK_EQUAL);
                s.radioVolume = lexer->GetNumber();
            } else if (lexer->Matches("volume_envelope") || lexer->Matches("pitch_envelope")) {
                // Both envelope keys share this branch, so the key is matched again to pick the
                // target, before the lexer moves on to the equals sign.
                soundEnvelope_t *envelope =
                    lexer->Matches("volume_envelope") ? &s.volumeEnvelope : &s.pitchEnvelope;
                lexer->ExpectNextToken(zanLexer::TK_EQUAL);
                lexer->ExpectNextToken(zanLexer::TK_LBRACE);
                ParseEnvelope(lexer, envelope);
            } else {
                // An unknown word is passed over without a message; the tokens after it come round
                // the loop in their own right.
                for (const flagKey_s &flag : flagKeys) {
                    if (lexer->Matches(flag.key)) {
                        lexer->ExpectNextToken(zanLexer::TK_EQUAL);
                        // Flags are only ever set: a later 0 leaves a bit as it was.
                        if (lexer->GetNumber() > 0) {
                            s.flags |= flag.bit;
                        }
                        break;
                    }
                }
            }
        }
    }
    lexer->ExpectNextToken(zanLexer::TK_RBRACE);
}

// The caller has already consumed the opening brace. The closing one is left as the current token,
// so the caller's next read starts behind it; an empty body keeps the defaults.
void zanSoundShaderManagerLocal::ParseEnvelope(zanLexer *lexer, soundEnvelope_t *envelope) {
    NextTokenInBlock(lexer, "an envelope");
    while (lexer->GetTokenType() != zanLexer::TK_RBRACE) {
        if (lexer->Matches("max")) {
            lexer->ExpectNextToken(zanLexer::TK_EQUAL);
            envelope->max = lexer->GetFloat();
        } else if (lexer->Matches("start")) {
            lexer->ExpectNextToken(zanLexer::TK_EQUAL);
            envelope->start = lexer->GetFloat();
        } else if (lexer->Matches("end")) {
            lexer->ExpectNextToken(zanLexer::TK_EQUAL);
            envelope->end = lexer->GetFloat();
        } else if (lexer->Matches("duration")) {
            lexer->ExpectNextToken(zanLexer::TK_EQUAL);
            envelope->duration = lexer->GetNumber();
        } else if (lexer->Matches("envStartTime")) {
            lexer->ExpectNextToken(zanLexer::TK_EQUAL);
            envelope->envStartTime = lexer->GetNumber();
        }
        NextTokenInBlock(lexer, "an envelope");
    }
}
