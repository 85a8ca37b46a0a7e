// The code page of the engine's text: every character is one byte, and a font that is drawn
// from Unicode glyphs (a TrueType font, or the bitmap fonts the content generator renders from
// one) takes the glyph of the code point this table gives the byte. The table is Windows-1252:
// bytes below 0x80 and from 0xA0 stand for themselves (ASCII and Latin-1), 0x80-0x9F hold the
// typographic marks and letters that page adds (0x80 is the euro sign). The five bytes the page
// leaves undefined stand for themselves too.
//
//     FT_Load_Char(face, zanRender::zanFontToUTF32[(unsigned char)c], FT_LOAD_RENDER);
//
// Header-only and free of engine dependencies, so the content generators share it.
#pragma once

#include <array>
#include <cstdint>

namespace zanRender {

inline constexpr std::array<uint32_t, 256> zanFontToUTF32 = [] {
    // 0x80 to 0x9F; a 0 marks a byte the page leaves undefined.
    constexpr uint32_t windows1252High[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      //
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, //
    };
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; byte++) {
        table[byte] = byte;
    }
    for (uint32_t i = 0; i < 32; i++) {
        if (windows1252High[i] != 0) {
            table[0x80 + i] = windows1252High[i];
        }
    }
    return table;
}();

} // namespace zanRender
