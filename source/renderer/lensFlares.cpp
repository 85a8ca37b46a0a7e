#include "renderer/lensFlares.h"

#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "framework/log.h"

namespace {

zanLensFlaresManager lensFlaresManager;

// The next token of a flare's block; a block left open at the end of the text would otherwise
// be read for ever.
void NextTokenInFlare(zanLexer *lexer) {
    if (!lexer->Find()) {
        lexer->Error("zanLensFlaresManager::Load: unexpected end of file inside a flare block");
    }
}

} // namespace

zanLensFlaresManager *zanRender::cLensFlares = &lensFlaresManager;

void zanLensFlares::Delete() {
    flares.Empty();
}

void zanLensFlaresManager::Init() {
    zanArray<zanStr> files;
    zan::cPakFiles->GetMatchingFiles(files, "lensflares/", FILEMATCH_CONTAINS, false);
    for (unsigned i = 0; i < files.Length(); i++) {
        if (files[i].Contains(".zlf")) {
            Load(files[i]);
        }
    }
}

zanLensFlares *zanLensFlaresManager::Load(const zanStr &path) {
    if (path.Length() > zanHashList<zanLensFlares>::MAX_NAME_LENGTH) {
        zan::cLog->Warning(
            "zanLensFlaresManager::Load: %.64s...: paths of %i characters or more are refused\n",
            path.c_str(), zanHashList<zanLensFlares>::MAX_NAME_LENGTH + 1);
        // Shared and never filled: a caller may keep it as it keeps any set.
        static zanLensFlares refused;
        return &refused;
    }
    zanHashList<zanLensFlares>::hashKey_t *node = sets.Find(path.c_str());
    if (node != nullptr) {
        return &node->data;
    }
    zanLensFlares *set = sets.Add(path.c_str(), zan::hb_static);
    set->name = path;
    set->loaded = false;
    zanLexer *lexer = zan::cParser->Open(path.c_str(), nullptr);
    if (lexer == nullptr) {
        return set;
    }
    set->loaded = ReadSet(*set, lexer);
    zan::cParser->Close();
    return set;
}

bool zanLensFlaresManager::ReadSet(zanLensFlares &set, zanLexer *lexer) {
    zanArray<zanLensFlares::lfData_t> &flares = set.flares;
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER || !lexer->Matches("numlensflares")) {
            continue;
        }
        const int count = lexer->GetNumber();
        if (count < 1) {
            return false;
        }
        const unsigned wanted = static_cast<unsigned>(count);
        if (flares.Length() > wanted) {
            flares.RemoveAt(wanted, flares.Length() - wanted);
        }
        // Grown one block at a time rather than sized to the count up front: the count is the
        // file's word, and a huge one would be allocated before the missing blocks are noticed.
        for (unsigned i = 0; i < wanted; i++) {
            lexer->ExpectNextToken(zanLexer::TK_LBRACE);
            if (i >= flares.Length()) {
                flares.Push(zanLensFlares::lfData_t());
            }
            ReadFlare(flares[i], lexer);
        }
    }
    return true;
}

void zanLensFlaresManager::ReadFlare(zanLensFlares::lfData_t &flare, zanLexer *lexer) {
    for (;;) {
        NextTokenInFlare(lexer);
        if (lexer->GetTokenType() == zanLexer::TK_RBRACE) {
            return;
        }
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER) {
            continue;
        }
        if (lexer->Matches("scale")) {
            flare.scale = lexer->GetFloat();
        } else if (lexer->Matches("offset")) {
            flare.offset = lexer->GetFloat();
        } else if (lexer->Matches("material")) {
            lexer->GetString();
            zanRender::cMaterials->LoadMaterial(flare.material, zanStr(lexer->GetStringToken()));
        }
    }
}

void zanLensFlaresManager::Shutdown() {
    for (int bucket = 0; bucket < zanHashList<zanLensFlares>::NUM_BUCKETS; bucket++) {
        for (zanHashList<zanLensFlares>::hashKey_t *node = sets.Bucket(bucket); node != nullptr;
             node = node->next) {
            node->data.Delete();
        }
    }
}

void zanLensFlaresManager::FreeAll() {
    sets.DeleteAll();
}
