// The actor effect programs: the ".zafx" grammar, the cache of compiled blocks and the
// interpreter.
#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "game/actors/actor.h"
#include "game/actors/actorFxLocal.h"
#include "math/random.h"

namespace {

zanActorFxManagerLocal actorFxManagerLocal;

// What a command word compiles to: its opcode, then (in parentheses) an optional vector and
// numbers, separated by commas.
struct command_s {
    const char *word;
    int opcode;
    bool arguments;
    bool vector;
    int numbers;
};
const command_s commands[] = {
    {"idle", FX_IDLE, false, false, 0},
    {"wait", FX_WAIT, true, false, 1},
    {"random_wait", FX_RANDOM_WAIT, true, false, 2},
    {"trans", FX_TRANS, true, false, 1},
    {"fade_trans", FX_FADE_TRANS, true, false, 2},
    {"color", FX_COLOR, true, true, 1},
    {"fade_color", FX_FADE_COLOR, true, true, 2},
    {"scale", FX_SCALE, true, true, 1},
    {"fade_scale", FX_FADE_SCALE, true, true, 2},
    {"play_sound", FX_PLAY_SOUND, true, false, 1},
    {"repeat", FX_REPEAT, false, false, 0},
};

// A block left open at the end of the text would otherwise be read for ever.
void NextTokenInBlock(zanLexer *lexer, const char *block) {
    if (!lexer->Find()) {
        lexer->Error("zanActorFxManager::Load: unexpected end of file inside %s", block);
    }
}

// The values of the fade the state names at fraction f of its way.
void ApplyFade(zanActor *actor, int state, float f) {
    const float g = 1.0f - f;
    switch (state) {
    case FX_FADE_TRANS:
        actor->fxTrans = actor->fxTransTo * f + actor->fxTransFrom * g;
        break;
    case FX_FADE_COLOR:
        actor->fxColor = actor->fxColorTo * f + actor->fxColorFrom * g;
        actor->fxColorStrength = actor->fxColorStrengthTo * f + actor->fxColorStrengthFrom * g;
        break;
    case FX_FADE_SCALE:
        actor->fxScale = actor->fxScaleTo * f + actor->fxScaleFrom * g;
        actor->fxScaleW = actor->fxScaleWTo * f + actor->fxScaleWFrom * g;
        break;
    default:
        break;
    }
}

float FadeDuration(const zanActor *actor, int state) {
    switch (state) {
    case FX_FADE_TRANS:
        return actor->fxTransTime;
    case FX_FADE_COLOR:
        return actor->fxColorTime;
    default:
        return actor->fxScaleTime;
    }
}

} // namespace

zanActorFxManagerLocal &zanGameActors::ActorFx() {
    return actorFxManagerLocal;
}

void zanActorFxManagerLocal::Init() {
    zanArray<zanStr> files;
    zan::cPakFiles->GetMatchingFiles(files, "actorfx/", FILEMATCH_CONTAINS, false);
    for (unsigned i = 0; i < files.Length(); i++) {
        if (files[i].Find(".zafx") >= 0) {
            Load(files[i]);
        }
    }
}

void zanActorFxManagerLocal::Shutdown() {
    // The nodes go with their programs, so that the next start does not stack a second copy of
    // every block behind the first.
    blocks.DeleteAll();
}

void zanActorFxManagerLocal::Load(const zanStr &path) {
    zanLexer *lexer = zan::cParser->Open(path.c_str(), nullptr);
    if (lexer == nullptr) {
        return;
    }
    while (lexer->Find()) {
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER) {
            continue;
        }
        // The lexer keeps tokens shorter than a key, so the name is never cut.
        char name[zanLexer::TOKEN_SIZE];
        zanStr::Strncpy(name, lexer->GetToken(), sizeof(name));
        actorFxFile_s *block = blocks.Add(name, zan::hb_static);
        block->file = path;
        lexer->ExpectNextToken(zanLexer::TK_LBRACE);
        ParseBlock(lexer, block, name);
    }
    zan::cParser->Close();
}

void zanActorFxManagerLocal::ParseBlock(zanLexer *lexer, actorFxFile_s *block, const char *name) {
    zanArray<float> &program = block->program;
    for (;;) {
        NextTokenInBlock(lexer, name);
        if (lexer->GetTokenType() == zanLexer::TK_RBRACE) {
            program.Push(static_cast<float>(FX_END));
            return;
        }
        if (lexer->GetTokenType() != zanLexer::TK_DOLLAR) {
            continue;
        }
        NextTokenInBlock(lexer, name);
        const command_s *command = nullptr;
        for (const command_s &c : commands) {
            if (lexer->Matches(c.word)) {
                command = &c;
                break;
            }
        }
        if (command == nullptr) {
            lexer->Error("zanActorFxManager::Load: Unknown command: %s", lexer->GetToken());
        }
        program.Push(static_cast<float>(command->opcode));
        if (!command->arguments) {
            continue;
        }
        lexer->ExpectNextToken(zanLexer::TK_LPAREN);
        if (command->vector) {
            const zanVec3 v = lexer->GetVector3();
            program.Push(v.x);
            program.Push(v.y);
            program.Push(v.z);
        }
        for (int i = 0; i < command->numbers; i++) {
            if (i > 0 || command->vector) {
                lexer->ExpectNextToken(zanLexer::TK_COMMA);
            }
            program.Push(lexer->GetFloat());
        }
        lexer->ExpectNextToken(zanLexer::TK_RPAREN);
    }
}

const actorFxFile_s *zanActorFxManagerLocal::Find(const zanStr &name) const {
    if (name.Length() > MAX_NAME) {
        return nullptr;
    }
    const zanHashList<actorFxFile_s>::hashKey_t *node = blocks.Find(name.c_str());
    return node != nullptr ? &node->data : nullptr;
}

void zanActorFxManagerLocal::RunFxEvent(const zanStr &name, zanActor *actor) {
    if (actor == nullptr) {
        return;
    }
    // A key keeps fewer characters: such a name could only ever miss.
    if (name.Length() > MAX_NAME) {
        zan::cLog->Warning("zanActorFxManager::RunFxEvent: a name of %i characters is too long: %.64s...\n",
                           name.Length(), name.c_str());
        return;
    }
    const actorFxFile_s *block = Find(name);
    if (block == nullptr || block->program.Length() == 0) {
        return;
    }
    actor->fxState = FX_IDLE;
    actor->fxProgram = &block->program[0];
    actor->fxPC = actor->fxProgram;
    actor->fxScale = actor->vScale;
    actor->fxActive = true;
}

void zanActorFxManagerLocal::UpdateFx(zanActor *actor) {
    if (actor == nullptr || actor->IsStale() || !actor->fxActive) {
        return;
    }
    switch (actor->fxState) {
    case FX_IDLE:
        if (actor->fxProgram != nullptr) {
            Interpret(actor, false);
        }
        break;
    case FX_WAIT:
        actor->fxTimer -= TIC_STEP;
        if (actor->fxTimer <= 0.0f) {
            Interpret(actor, true);
        }
        break;
    case FX_FADE_TRANS:
    case FX_FADE_COLOR:
    case FX_FADE_SCALE: {
        const float duration = FadeDuration(actor, actor->fxState);
        actor->fxTimer += TIC_STEP;
        const bool done = actor->fxTimer >= duration;
        if (done) {
            actor->fxTimer = duration;
        }
        ApplyFade(actor, actor->fxState, duration > 0.0f ? actor->fxTimer / duration : 1.0f);
        if (done) {
            Interpret(actor, true);
        }
        break;
    }
    default:
        break;
    }
}

void zanActorFxManagerLocal::Interpret(zanActor *actor, bool timed) {
    for (;;) {
        const float *pc = actor->fxPC;
        const int opcode = static_cast<int>(pc[0]);
        actor->fxPC = pc + 1;
        actor->fxState = opcode;
        float duration = 0.0f;
        switch (opcode) {
        case FX_IDLE:
        case FX_END:
            actor->fxActive = false;
            actor->fxProgram = nullptr;
            actor->fxPC = nullptr;
            return;
        case FX_WAIT:
            actor->fxTimer = pc[1];
            actor->fxPC = pc + 2;
            return;
        case FX_RANDOM_WAIT:
            actor->fxState = FX_WAIT;
            actor->fxTimer = zanRand::Range(pc[1], pc[2]);
            actor->fxPC = pc + 3;
            return;
        case FX_TRANS:
            actor->fxTrans = pc[1];
            actor->fxPC = pc + 2;
            continue;
        case FX_FADE_TRANS:
            actor->fxTransFrom = actor->fxTrans;
            actor->fxTransTo = pc[1];
            actor->fxTransTime = duration = pc[2];
            actor->fxPC = pc + 3;
            break;
        case FX_COLOR:
            actor->fxColor = zanVec3(pc[1], pc[2], pc[3]);
            actor->fxColorStrength = pc[4];
            actor->fxPC = pc + 5;
            continue;
        case FX_FADE_COLOR:
            actor->fxColorFrom = actor->fxColor;
            actor->fxColorStrengthFrom = actor->fxColorStrength;
            actor->fxColorTo = zanVec3(pc[1], pc[2], pc[3]);
            actor->fxColorStrengthTo = pc[4];
            actor->fxColorTime = duration = pc[5];
            actor->fxPC = pc + 6;
            break;
        case FX_SCALE:
            actor->fxScale = actor->vScale * zanVec3(pc[1], pc[2], pc[3]);
            actor->fxScaleW = pc[4];
            actor->fxPC = pc + 5;
            continue;
        case FX_FADE_SCALE:
            actor->fxScaleFrom = actor->fxScale;
            actor->fxScaleWFrom = actor->fxScaleW;
            actor->fxScaleTo = actor->vScale * zanVec3(pc[1], pc[2], pc[3]);
            actor->fxScaleWTo = pc[4];
            actor->fxScaleTime = duration = pc[5];
            actor->fxPC = pc + 6;
            break;
        case FX_PLAY_SOUND:
            // Checked as a float: a huge index would not convert.
            if (pc[1] >= 0.0f && pc[1] < 2147483648.0f) {
                actor->PlaySoundWithLookupID(static_cast<int>(pc[1]));
            }
            actor->fxPC = pc + 2;
            continue;
        case FX_REPEAT:
            actor->fxPC = actor->fxProgram;
            // A loop of instant commands alone would never leave the tic: it goes round once a tic.
            if (!timed) {
                actor->fxState = FX_IDLE;
                return;
            }
            timed = false;
            continue;
        default:
            // Not an opcode: the program stands still until the next start.
            return;
        }
        // A fade: it runs over the tics to come, unless it has no length, which has nothing to
        // wait for.
        actor->fxTimer = 0.0f;
        if (duration > 0.0f) {
            return;
        }
        ApplyFade(actor, opcode, 1.0f);
    }
}
