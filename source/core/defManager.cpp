/*
 * Turns definition text into dictionaries held in a hash list, with a parallel array that keeps
 * the names in reading order. The load functions obtain a lexer from the shared parser, hand it to
 * the virtual Parse and close the parser again, so a derived class changes the block syntax
 * without touching the loading. Parse reads a block's header, creates its dictionary, then lets
 * ParseBlock fill it. Lookups return pointers into the hash nodes, so they last until Clear or the
 * destructor deletes the entries.
 */
#include "core/defManager.h"

#include "core/parser/lexer.h"
#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "framework/binFile/binFile.h"
#include "framework/heap.h"

#include <cstring>

zanDefManager::~zanDefManager() {
    if (!zanHeap::bShuttingDown) {
        entries.DeleteAll();
    }
    names.Empty();
}

void zanDefManager::Clear() {
    entries.DeleteAll();
    names.Empty();
}

// The entry list keeps ownership of the returned block; the caller just fills it. A repeated name
// adds a second block and a second entry in names instead of merging with the first.
zanDict *zanDefManager::AddBlock(const char *name) {
    zanDict *block = entries.Add(name, zan::hb_static);
    names.Push(zanStr(name));
    return block;
}

// Expects the lexer to stand just before the brace, with the block's header already consumed. On
// return the closing brace is consumed too, so Parse can go straight on to the next header.
void zanDefManager::ParseBlock(zanLexer *lexer, zanDict &block, zanDict *also) {
    lexer->ExpectNextToken(zanLexer::TK_LBRACE);
    for (;;) {
        if (!lexer->Find() || lexer->GetTokenType() == zanLexer::TK_RBRACE) {
            return;
        }
        const zanStr key(lexer->GetToken());
        if (!lexer->Find() || lexer->GetTokenType() == zanLexer::TK_RBRACE) {
            return;
        }
        zanStr value(lexer->GetToken());
        // The lexer ends a number at its first letter ("1e999", "3e9", "0x10"); what follows it
        // without a gap is still the value, read whole so that the checked getters refuse it,
        // where its tail would otherwise become the next key and shift every pair after it.
        if (lexer->GetTokenType() == zanLexer::TK_NUMBER) {
            // With 1e999 the first token is 1 and end is the position right after it; e999 starts
            // exactly there, so the value grows to 1e999 and end moves on. With "10 name" the gap
            // stops the loop.
            int line = 0;
            int column = 0;
            size_t end = 0;
            lexer->GetState(line, column, end);
            while (lexer->Find()) {
                const int type = lexer->GetTokenType();
                if (lexer->GetTokenStartPosition() != end ||
                    (type != zanLexer::TK_IDENTIFIER && type != zanLexer::TK_NUMBER)) {
                    // The token that stopped the loop goes back, because the outer loop still
                    // needs it as the next key or as the brace that closes the block, even in
                    // "10}".
                    lexer->UnFind();
                    break;
                }
                value += lexer->GetToken();
                lexer->GetState(line, column, end);
            }
        }
        block.Add(key.c_str(), value.c_str());
        if (also != nullptr) {
            also->Add(key.c_str(), value.c_str());
        }
    }
}

void zanDefManager::Parse(zanLexer *lexer) {
    while (zan::cParser->Process(&lexer)) {
        lexer->Find();
        const int type = lexer->GetTokenType();
        if (type != zanLexer::TK_IDENTIFIER && type != zanLexer::TK_STRING) {
            continue;
        }
        zanDict *block = AddBlock(lexer->GetToken());
        // Must come before ParseBlock, while the lexer's current token is still the block's name.
        block->SetOrigin(lexer->GetName(), lexer->GetToken());
        ParseBlock(lexer, *block, nullptr);
    }
}

void zanDefManager::LoadFile(const char *path, bool loose) {
    if (path == nullptr) {
        return;
    }
    zanLexer *lexer = nullptr;
    if (loose) {
        zanBinFile file;
        if (!file.OpenGeneric(path, zanPakFile::maxTextFileSize)) {
            return;
        }
        // The length is read before ReleaseBuffer gives the buffer up, not inside the same call,
        // where C++ leaves the order of the arguments open.
        const uint64_t size = file.Length();
        lexer = zan::cParser->OpenBuffer(path, file.ReleaseBuffer(), static_cast<size_t>(size));
    } else {
        lexer = zan::cParser->Open(path, nullptr);
    }
    if (lexer == nullptr) {
        return;
    }
    Parse(lexer);
    zan::cParser->Close();
}

void zanDefManager::LoadFile(const zanStr &path, bool loose) {
    LoadFile(path.c_str(), loose);
}

void zanDefManager::LoadFilesInDirectory(const char *folder, const char *extension, bool loose) {
    if (folder == nullptr) {
        return;
    }
    zanArray<zanStr> list;
    if (loose) {
        zan::cPakFiles->GetMatchingExternalFiles(list, folder);
    } else {
        zan::cPakFiles->GetMatchingFiles(list, folder, FILEMATCH_PREFIX, false);
    }
    const char *wanted = extension != nullptr ? extension : ".txt";
    for (unsigned i = 0; i < list.Length(); i++) {
        // A substring test, so a name such as a.txt.bak passes for ".txt" as well.
        if (!list[i].Contains(wanted)) {
            continue;
        }
        zanLexer *lexer = zan::cParser->Open(list[i].c_str(), nullptr);
        if (lexer == nullptr) {
            continue;
        }
        Parse(lexer);
        zan::cParser->Close();
    }
}

void zanDefManager::LoadFilesInDirectory(const zanStr &folder, const char *extension, bool loose) {
    LoadFilesInDirectory(folder.c_str(), extension, loose);
}

zanDict *zanDefManager::GetEntry(const char *name) const {
    if (name == nullptr) {
        return nullptr;
    }
    zanHashList<zanDict>::hashKey_t *node = entries.Find(name);
    return node != nullptr ? &node->data : nullptr;
}

zanDict *zanDefManager::GetEntry(const zanStr &name) const {
    return GetEntry(name.c_str());
}

void zanIndexDefManager::Parse(zanLexer *lexer) {
    while (zan::cParser->Process(&lexer)) {
        lexer->Find();
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER) {
            continue;
        }
        // Copied before GetNumber moves the lexer on, since the name is needed for both entries
        // and both origins. It is pushed to names once, although two blocks are stored.
        const zanStr name(lexer->GetToken());
        names.Push(name);
        const int index = lexer->GetNumber();
        zanDict *byNumber = entries.Add(name.c_str(), index, zan::hb_static);
        zanDict *byName = entries.Add(name.c_str(), zan::hb_static);
        // The node just added is the newest of its name, so Find returns it.
        entries.Find(name.c_str())->index = index;
        byNumber->SetOrigin(lexer->GetName(), name.c_str());
        byName->SetOrigin(lexer->GetName(), name.c_str());
        ParseBlock(lexer, *byNumber, byName);
    }
}

zanHashList<zanDict>::hashKey_t *zanIndexDefManager::GetHashKey(int index) const {
    return entries.FindIndex(index);
}

zanDict *zanIndexDefManager::GetEntry(int index) const {
    zanHashList<zanDict>::hashKey_t *node = GetHashKey(index);
    return node != nullptr ? &node->data : nullptr;
}

int zanIndexDefManager::FindIndex(const char *name) const {
    const zanHashList<zanDict>::hashKey_t *node = name != nullptr ? entries.Find(name) : nullptr;
    return node != nullptr ? node->index : -1;
}

// The buckets are not sorted by number, so each node is visited. Named and numbered nodes carry
// the same index, so meeting a block twice does not change the result.
int zanIndexDefManager::FindHighestIndex() const {
    int highest = 0;
    for (int bucket = 0; bucket < zanHashList<zanDict>::NUM_BUCKETS; bucket++) {
        for (const zanHashList<zanDict>::hashKey_t *node = entries.Bucket(bucket); node != nullptr;
             node = node->next) {
            if (node->index > highest) {
                highest = node->index;
            }
        }
    }
    return highest;
}
