// The game's fonts: the small and the big bitmap fonts the menus and the HUD draw with, and the
// TrueType font. Loaded once the renderer is up; null before.
//
//     fonts.Load();
//     fonts.bigFont->DrawString( "LOADING", 160, 120, 0.5f, true, color, shadow );
//
// Main thread only.
#pragma once

class zanFont;

class zanGameFonts {
  public:
    void Load();

    zanFont *smallFont = nullptr;
    zanFont *bigFont = nullptr;
    zanFont *ttfFont = nullptr;
};
