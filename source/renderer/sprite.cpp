#include "renderer/sprite.h"

#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "renderer/renderWiring.h"

#include <cstring>

namespace {

zanSpriteManager spriteManager;

// The whole texture as one sprite: the built-in sheet's only sprite, and what a sprite on a
// texture without a size becomes.
spriteInfo_t WholeTextureSprite(const zanTexture *texture) {
    const int width = texture != nullptr ? texture->GetImageWidth() : zanDefaultTexture::SIZE;
    const int height = texture != nullptr ? texture->GetImageHeight() : zanDefaultTexture::SIZE;
    return {0, 0, 0, width, height, 0, 0.0f, 1.0f, 0.0f, 1.0f};
}

// The text after the first "sprites/" (all of it without one), cut before the first
// "_sprite.".
zanStr SheetKey(const char *name) {
    const char *start = strstr(name, "sprites/");
    start = start != nullptr ? start + strlen("sprites/") : name;
    const char *end = strstr(start, "_sprite.");
    return end != nullptr ? zanStr(start, static_cast<int>(end - start)) : zanStr(start);
}

} // namespace

zanSpriteManager *zanRender::cSpriteManager = nullptr;

zanSpriteManager &zanRender::SpriteManager() {
    return spriteManager;
}

// -----------------------------------------------------------------------------------------------
// zanSprite
// -----------------------------------------------------------------------------------------------

void zanSprite::LoadTexture() {
    if (texture.Get() != nullptr) {
        return;
    }
    zanTexture *loaded =
        zanRender::g_cTextureResources.LoadTextureFromFile(name, RTC_CLAMP_TO_EDGE, RTF_LINEAR);
    texture = loaded != nullptr ? loaded : zanRender::g_cTextureResources.GetDefaultTexture();
}

void zanSprite::Delete() {
    sprites.Empty();
}

// -----------------------------------------------------------------------------------------------
// zanSpriteManager
// -----------------------------------------------------------------------------------------------

void zanSpriteManager::Init() {
    zanHashList<zanSprite>::hashKey_t *node = sheets.Find(DEFAULT_SHEET);
    // Registered once: a second node under the name would hide the first, which effects loaded
    // before the restart still hold.
    zanSprite *sheet = node != nullptr ? &node->data : sheets.Add(DEFAULT_SHEET, zan::hb_static);
    sheet->texture = zanRender::g_cTextureResources.GetDefaultTexture();
    sheet->name = "_default";
    sheet->sprites.Empty();
    sheet->sprites.Push(WholeTextureSprite(sheet->texture.Get()));
    defaultSheet = sheet;
}

zanSprite *zanSpriteManager::GetDefaultSheet() {
    if (defaultSheet == nullptr) {
        Init();
    }
    return defaultSheet;
}

zanSprite *zanSpriteManager::Get(const char *name) {
    zanHashList<zanSprite>::hashKey_t *node = sheets.Find(name);
    if (node != nullptr) {
        return &node->data;
    }
    zanSprite *sheet = Load(name);
    return sheet != nullptr ? sheet : GetDefaultSheet();
}

zanSprite *zanSpriteManager::Load(const char *name) {
    const zanStr key = SheetKey(name);
    if (key.Length() > zanHashList<zanSprite>::MAX_NAME_LENGTH) {
        zan::cLog->Warning(
            "zanSpriteManager::Load: %.64s...: sheet names of %i characters or more are refused\n",
            key.c_str(), zanHashList<zanSprite>::MAX_NAME_LENGTH + 1);
        return nullptr;
    }
    zanHashList<zanSprite>::hashKey_t *node = sheets.Find(key.c_str());
    if (node != nullptr) {
        return &node->data;
    }
    zanStr file(name);
    if (!file.Contains("_sprite.")) {
        file += "_sprite.txt";
    }
    // A missing sheet is no error (the default sheet stands in), and the parser would warn.
    if (!zan::cPakFiles->FileExists(file.c_str())) {
        return nullptr;
    }
    zanLexer *lexer = zan::cParser->Open(file.c_str(), nullptr);
    if (lexer == nullptr) {
        return nullptr;
    }
    zanSprite *sheet = sheets.Add(key.c_str(), zan::hb_static);
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER) {
            continue;
        }
        if (lexer->Matches("texture")) {
            lexer->GetString();
            sheet->texture.Release();
            sheet->name = lexer->GetStringToken();
            sheet->LoadTexture();
        } else if (lexer->Matches("sprite")) {
            spriteInfo_t sprite = {};
            sprite.index = lexer->GetNumber();
            sprite.x = lexer->GetNumber();
            sprite.y = lexer->GetNumber();
            sprite.width = lexer->GetNumber();
            sprite.height = lexer->GetNumber();
            const zanTexture *texture = sheet->texture.Get();
            const int w = texture != nullptr ? texture->GetBufferWidth() : 0;
            const int h = texture != nullptr ? texture->GetBufferHeight() : 0;
            if (w != 0 && h != 0) {
                // Summed as floats: the file's numbers may be large enough to overflow an int.
                const float x = static_cast<float>(sprite.x);
                const float y = static_cast<float>(sprite.y);
                sprite.uMin = x / static_cast<float>(w);
                sprite.uMax = (x + static_cast<float>(sprite.width)) / static_cast<float>(w);
                sprite.vMin = y / static_cast<float>(h);
                sprite.vMax = (y + static_cast<float>(sprite.height)) / static_cast<float>(h);
            } else {
                // No texture yet (a sprite line before the texture line) or one without a size:
                // the sprite becomes the whole default texture, as the default sheet's is.
                sheet->texture = zanRender::g_cTextureResources.GetDefaultTexture();
                sprite = WholeTextureSprite(sheet->texture.Get());
            }
            sheet->sprites.Push(sprite);
        }
    }
    zan::cParser->Close();
    return sheet;
}

void zanSpriteManager::Shutdown() {
    for (int bucket = 0; bucket < zanHashList<zanSprite>::NUM_BUCKETS; bucket++) {
        for (zanHashList<zanSprite>::hashKey_t *node = sheets.Bucket(bucket); node != nullptr;
             node = node->next) {
            node->data.Delete();
        }
    }
}

void zanSpriteManager::FreeAll() {
    sheets.DeleteAll();
    defaultSheet = nullptr;
}
