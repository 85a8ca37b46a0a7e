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

// Compiles the blocks of .zafx text into flat float programs and runs them on actors, changing
// their fx values over time and playing sounds. Load hands each block to ParseBlock, which writes
// opcodes and operands in the layout that Interpret reads back. RunFxEvent points an actor at a
// program, and UpdateFx then counts the current wait or fade and calls Interpret once it is over.
// Progress lives in the actor's fx fields, so several actors can share one block, which must stay
// in place while an actor runs it.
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
// The operand count, three for a vector plus the numbers, must agree with how far Interpret moves
// fxPC. For example, fade_color stores 3 + 2 operands and Interpret goes to pc + 6; with a
// mismatch an operand would be run as an opcode.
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
        actor->fx.fxTrans = actor->fx.fxTransTo * f + actor->fx.fxTransFrom * g;
        break;
    case FX_FADE_COLOR:
        actor->fx.fxColor = actor->fx.fxColorTo * f + actor->fx.fxColorFrom * g;
        actor->fx.fxColorStrength = actor->fx.fxColorStrengthTo * f + actor->fx.fxColorStrengthFrom * g;
        break;
    case FX_FADE_SCALE:
        actor->fx.fxScale = actor->fx.fxScaleTo * f + actor->fx.fxScaleFrom * g;
        actor->fx.fxScaleW = actor->fx.fxScaleWTo * f + actor->fx.fxScaleWFrom * g;
        break;
    default:
        break;
    }
}

// Meant for the three fade states only; the default branch serves FX_FADE_SCALE.
float FadeDuration(const zanActor *actor, int state) {
    switch (state) {
    case FX_FADE_TRANS:
        return actor->fx.fxTransTime;
    case FX_FADE_COLOR:
        return actor->fx.fxColorTime;
    default:
        return actor->fx.fxScaleTime;
    }
}

} // namespace

zanActorFxManagerLocal &zanGameActors::ActorFx() {
    return actorFxManagerLocal;
}

// Matches the folder first, then keeps names with ".zafx" anywhere in them, not just at the end.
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

// Expects a run of name { ... } blocks and skips tokens between them that are not identifiers. A
// path that does not open adds nothing and reports nothing here.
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

// Appends the block's code up to its closing brace. For example, $wait(2) $repeat } becomes 1, 2,
// 10, 11. Even an empty block gets its FX_END, which is what stops Interpret from reading past the
// array.
void zanActorFxManagerLocal::ParseBlock(zanLexer *lexer, actorFxFile_s *block, const char *name) {
    zanArray<float> &program = block->program;
    for (;;) {
        NextTokenInBlock(lexer, name);
        if (lexer->GetTokenType() == zanLexer::TK_RBRACE) {
            program.Push(static_cast<float>(FX_END));
            return;
        }
        // Only a dollar sign starts a command; other tokens between commands are passed over.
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
            // The first number has no comma before it unless a vector came first.
            if (i > 0 || command->vector) {
                lexer->ExpectNextToken(zanLexer::TK_COMMA);
            }
            program.Push(lexer->GetFloat());
        }
        lexer->ExpectNextToken(zanLexer::TK_RPAREN);
    }
}

// The result points into the table's own node, so it must not be used after Shutdown.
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
    // FX_IDLE with fxActive set means "start at fxPC on the next UpdateFx"; no command runs here.
    // A program already running on the actor is replaced.
    actor->fx.fxState = FX_IDLE;
    actor->fx.fxProgram = &block->program[0];
    actor->fx.fxPC = actor->fx.fxProgram;
    // Only the scale is put back to the actor's own; fxTrans, the colour and fxScaleW keep what an
    // earlier program left, and a fade starts from those values.
    actor->fx.fxScale = actor->vScale;
    actor->fx.fxActive = true;
}

void zanActorFxManagerLocal::UpdateFx(zanActor *actor) {
    if (actor == nullptr || actor->IsStale() || !actor->fx.fxActive) {
        return;
    }
    switch (actor->fx.fxState) {
    case FX_IDLE:
        if (actor->fx.fxProgram != nullptr) {
            Interpret(actor, false);
        }
        break;
    case FX_WAIT:
        // With steps of 0.25, a wait of 2 ends on the eighth update, and the commands after it run
        // in that same tic.
        actor->fx.fxTimer -= TIC_STEP;
        if (actor->fx.fxTimer <= 0.0f) {
            Interpret(actor, true);
        }
        break;
    case FX_FADE_TRANS:
    case FX_FADE_COLOR:
    case FX_FADE_SCALE: {
        const float duration = FadeDuration(actor, actor->fx.fxState);
        actor->fx.fxTimer += TIC_STEP;
        const bool done = actor->fx.fxTimer >= duration;
        if (done) {
            // Holding the timer at the duration keeps the fraction from passing 1. With a duration
            // of 0.3, the second step reaches 0.5, is cut to 0.3 and lands exactly on the target.
            actor->fx.fxTimer = duration;
        }
        ApplyFade(actor, actor->fx.fxState, duration > 0.0f ? actor->fx.fxTimer / duration : 1.0f);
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
        const float *pc = actor->fx.fxPC;
        // Opcodes are small whole numbers, which a float holds exactly, so the cast gives back the
        // value ParseBlock pushed.
        const int opcode = static_cast<int>(pc[0]);
        actor->fx.fxPC = pc + 1;
        actor->fx.fxState = opcode;
        float duration = 0.0f;
        switch (opcode) {
        // As an opcode, idle ends the program just as the closing brace does, unlike the FX_IDLE
        // state set by a start or a repeat. The fx values stay as the last command left them.
        case FX_IDLE:
        case FX_END:
            actor->fx.fxActive = false;
            actor->fx.fxProgram = nullptr;
            actor->fx.fxPC = nullptr;
            return;
        case FX_WAIT:
            actor->fx.fxTimer = pc[1];
            actor->fx.fxPC = pc + 2;
            return;
        case FX_RANDOM_WAIT:
            // Stored as a plain wait, so UpdateFx needs no case for the random one; the length is
            // drawn anew each time the command runs.
            actor->fx.fxState = FX_WAIT;
            actor->fx.fxTimer = zanRand::Range(pc[1], pc[2]);
            actor->fx.fxPC = pc + 3;
            return;
        case FX_TRANS:
            actor->fx.fxTrans = pc[1];
            actor->fx.fxPC = pc + 2;
            continue;
        case FX_FADE_TRANS:
            // The fade starts from the current value, so it follows on from earlier commands
            // without a jump.
            actor->fx.fxTransFrom = actor->fx.fxTrans;
            actor->fx.fxTransTo = pc[1];
            actor->fx.fxTransTime = duration = pc[2];
            actor->fx.fxPC = pc + 3;
            break;
        case FX_COLOR:
            actor->fx.fxColor = zanVec3(pc[1], pc[2], pc[3]);
            actor->fx.fxColorStrength = pc[4];
            actor->fx.fxPC = pc + 5;
            continue;
        case FX_FADE_COLOR:
            actor->fx.fxColorFrom = actor->fx.fxColor;
            actor->fx.fxColorStrengthFrom = actor->fx.fxColorStrength;
            actor->fx.fxColorTo = zanVec3(pc[1], pc[2], pc[3]);
            actor->fx.fxColorStrengthTo = pc[4];
            actor->fx.fxColorTime = duration = pc[5];
            actor->fx.fxPC = pc + 6;
            break;
        case FX_SCALE:
            // Relative to the actor's vScale, not to the current fxScale, so repeated scales do
            // not build up: with a vScale of 1.5, a factor of 2 gives 3 each time.
            actor->fx.fxScale = actor->vScale * zanVec3(pc[1], pc[2], pc[3]);
            actor->fx.fxScaleW = pc[4];
            actor->fx.fxPC = pc + 5;
            continue;
        case FX_FADE_SCALE:
            actor->fx.fxScaleFrom = actor->fx.fxScale;
            actor->fx.fxScaleWFrom = actor->fx.fxScaleW;
            actor->fx.fxScaleTo = actor->vScale * zanVec3(pc[1], pc[2], pc[3]);
            actor->fx.fxScaleWTo = pc[4];
            actor->fx.fxScaleTime = duration = pc[5];
            actor->fx.fxPC = pc + 6;
            break;
        case FX_PLAY_SOUND:
            // Checked as a float: a huge index would not convert.
            if (pc[1] >= 0.0f && pc[1] < 2147483648.0f) {
                actor->PlaySoundWithLookupID(static_cast<int>(pc[1]));
            }
            actor->fx.fxPC = pc + 2;
            continue;
        case FX_REPEAT:
            actor->fx.fxPC = actor->fx.fxProgram;
            // A loop of instant commands alone would never leave the tic: it goes round once a tic.
            if (!timed) {
                // fxActive stays set, so the next UpdateFx takes its FX_IDLE case and runs again
                // from the program's start.
                actor->fx.fxState = FX_IDLE;
                return;
            }
            // The finished wait or fade pays for one restart; another repeat within this call
            // would leave the rest to the next tic.
            timed = false;
            continue;
        default:
            // Not an opcode: the program stands still until the next start.
            return;
        }
        // A fade: it runs over the tics to come, unless it has no length, which has nothing to
        // wait for.
        actor->fx.fxTimer = 0.0f;
        if (duration > 0.0f) {
            return;
        }
        // Jumps straight to the target values, then the loop goes on to the next command in the
        // same tic.
        ApplyFade(actor, opcode, 1.0f);
    }
}
