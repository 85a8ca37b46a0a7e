/*
 * Runs the credits roll from one shared table of rows, whose y fields are the roll's only moving
 * state. InitCredits lines the rows up below the screen, measures their heights and unlocks the
 * cheats for the difficulty. UpdateCredits then lifts every row by one step per call and reports
 * the game over when the last row is gone, while DrawCredits paints the rows that are on screen
 * and changes nothing in the table. InitCredits has to run before the other two, since until then
 * all positions and heights are zero.
 */
#include "game/view/credits.h"

#include "game/base/gameInterface.h"
#include "game/view/camera.h"
#include "math/color.h"
#include "renderer/font.h"
#include "renderer/matrixStack.h"
#include "renderer/render.h"
#include "renderer/renderScreen.h"

namespace {

// Each style macro expands to a braced initializer in the field order of creditEntry_t: scale,
// colour, text, y. The colour is kept as an address, so building the table never reads the colour
// object; DrawCredits reads it later. The final 0.0f is only a placeholder that InitCredits
// overwrites.
#define HEADING(text)                                                                                        \
    { 1.2f, &zanColor::white, text, 0.0f }
#define SUBHEADING(text)                                                                                     \
    { 0.85f, &zanColor::cyan, text, 0.0f }
#define ENTRY(text)                                                                                          \
    { 0.75f, &zanColor::blue, text, 0.0f }
// Takes the name of a style macro, not a finished row: BLANK(ENTRY) becomes ENTRY("") and that
// expands in turn. A blank row is thus an ordinary row with empty text, and it takes up the same
// ROW_SPACING as any other.
#define BLANK(style) style("")

// The order here is the order on screen, from top to bottom. NUM_ROWS has to match the number of
// rows: one too many does not compile, while one too few leaves a zeroed row at the end whose text
// and colour are null, and both InitCredits and DrawCredits use those fields unchecked. The table
// is not const because the roll moves its y values in place.
creditEntry_t gameCredits[zanCredits::NUM_ROWS] = {
    HEADING("ZAN"),
    BLANK(HEADING),
    SUBHEADING("A first-person action game"),
    ENTRY("on an engine of its own"),
    BLANK(ENTRY),
    SUBHEADING("Made by"),
    ENTRY("The zan team"),
    ENTRY("Working one issue at a time"),
    BLANK(ENTRY),
    SUBHEADING("With"),
    ENTRY("Its coordinator"),
    ENTRY("Its helper engineers"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("ENGINE"),
    BLANK(HEADING),
    SUBHEADING("Foundation library"),
    ENTRY("Strings and containers"),
    ENTRY("Dictionaries and digests"),
    ENTRY("Binary streams and zip reading"),
    BLANK(ENTRY),
    SUBHEADING("Engine core"),
    ENTRY("Heap zones and runtime classes"),
    ENTRY("Console variables and commands"),
    ENTRY("Lexer, parser and preprocessing"),
    BLANK(ENTRY),
    SUBHEADING("Package file system"),
    ENTRY("Archives and packages"),
    ENTRY("Loose files and mods"),
    BLANK(ENTRY),
    SUBHEADING("Console"),
    ENTRY("The console and its history"),
    ENTRY("Autocompletion"),
    BLANK(ENTRY),
    SUBHEADING("Session"),
    ENTRY("The fixed-step main loop"),
    ENTRY("Screenshots and bug reports"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("PLATFORM"),
    BLANK(HEADING),
    SUBHEADING("System layer"),
    ENTRY("Window and GL context"),
    ENTRY("Message boxes and logging"),
    BLANK(ENTRY),
    SUBHEADING("Input"),
    ENTRY("Keyboard, mouse and controllers"),
    ENTRY("Key bindings"),
    ENTRY("Input actions"),
    BLANK(ENTRY),
    SUBHEADING("Jobs and threads"),
    ENTRY("The job system"),
    ENTRY("Threads and mutexes"),
    BLANK(ENTRY),
    SUBHEADING("Timers"),
    ENTRY("Timers and signals"),
    BLANK(ENTRY),
    SUBHEADING("Store integration"),
    ENTRY("Sign-in and achievements"),
    ENTRY("Statistics"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("SOUND AND MUSIC"),
    BLANK(HEADING),
    SUBHEADING("Sound back end"),
    ENTRY("Sources and wave buffers"),
    ENTRY("The listener"),
    ENTRY("Sound shaders"),
    BLANK(ENTRY),
    SUBHEADING("Music"),
    ENTRY("Ogg Vorbis streaming"),
    ENTRY("Volume and fades"),
    BLANK(ENTRY),
    SUBHEADING("Movies"),
    ENTRY("Ogg Theora playback"),
    ENTRY("Movie sound"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("GAME FRAMEWORK"),
    BLANK(HEADING),
    SUBHEADING("Game state machine"),
    ENTRY("Idle and play loops"),
    ENTRY("Menus and input bits"),
    BLANK(ENTRY),
    SUBHEADING("World"),
    ENTRY("Map loading"),
    ENTRY("Sectors, areas and the grid"),
    ENTRY("World queries"),
    BLANK(ENTRY),
    SUBHEADING("Collision"),
    ENTRY("Movement and traces"),
    ENTRY("Actors and static meshes"),
    BLANK(ENTRY),
    SUBHEADING("Save games"),
    ENTRY("Sixteen slots"),
    ENTRY("Persistent map data"),
    BLANK(ENTRY),
    SUBHEADING("Camera"),
    ENTRY("Fades and letterbox"),
    ENTRY("View tracks"),
    ENTRY("Tremors"),
    BLANK(ENTRY),
    SUBHEADING("Cinematics"),
    ENTRY("Player sequences"),
    ENTRY("The credits roll"),
    BLANK(ENTRY),
    SUBHEADING("Automap"),
    ENTRY("Marks and arrows"),
    ENTRY("Zoom and colours"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("ACTORS"),
    BLANK(HEADING),
    SUBHEADING("Actors and definitions"),
    ENTRY("The actor factory"),
    ENTRY("Definition tables"),
    BLANK(ENTRY),
    SUBHEADING("Enemy AI"),
    ENTRY("Senses and attacks"),
    ENTRY("Paths and turns"),
    BLANK(ENTRY),
    SUBHEADING("Animation"),
    ENTRY("Skeletal animation"),
    ENTRY("Blends and actions"),
    BLANK(ENTRY),
    SUBHEADING("Effects"),
    ENTRY("Particles and trails"),
    ENTRY("Actor effect programs"),
    BLANK(ENTRY),
    SUBHEADING("The player"),
    ENTRY("Body, command and weapons"),
    ENTRY("Pickups and keys"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("SCRIPTING"),
    BLANK(HEADING),
    SUBHEADING("Script host"),
    ENTRY("Level and actor scripts"),
    ENTRY("Map-script coroutines"),
    BLANK(ENTRY),
    SUBHEADING("Script API"),
    ENTRY("Bindings of engine types"),
    ENTRY("The camera in scripts"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("RENDERING"),
    BLANK(HEADING),
    SUBHEADING("GPU interface"),
    ENTRY("OpenGL 3.2 core profile"),
    ENTRY("State, buffers and shaders"),
    BLANK(ENTRY),
    SUBHEADING("Renderer"),
    ENTRY("Textures, images and materials"),
    ENTRY("Models and fonts"),
    ENTRY("Render views"),
    BLANK(ENTRY),
    SUBHEADING("Scene"),
    ENTRY("Water, sky and particles"),
    ENTRY("Post-processing and lens flares"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("FRONT END"),
    BLANK(HEADING),
    SUBHEADING("HUD"),
    ENTRY("Counters and messages"),
    ENTRY("Health and ammunition"),
    BLANK(ENTRY),
    SUBHEADING("Menus"),
    ENTRY("Thirty menus"),
    ENTRY("Cheat menu"),
    ENTRY("Level select"),
    BLANK(ENTRY),
    SUBHEADING("Localization"),
    ENTRY("English, French, German"),
    ENTRY("Italian and Spanish"),
    BLANK(ENTRY),
    SUBHEADING("Options"),
    ENTRY("Audio, video and input"),
    ENTRY("Key bindings menus"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("TOOLS"),
    BLANK(HEADING),
    SUBHEADING("Model converter"),
    ENTRY("Models and exporters"),
    ENTRY("OBJ and MTL output"),
    BLANK(ENTRY),
    SUBHEADING("Sprite sheets"),
    ENTRY("The sprite-sheet maker"),
    ENTRY("Sheet layouts"),
    BLANK(ENTRY),
    SUBHEADING("Visibility"),
    ENTRY("The visibility baker"),
    ENTRY("Sector sets of meshes"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("CONTENT"),
    BLANK(HEADING),
    SUBHEADING("Demo levels"),
    ENTRY("The room"),
    ENTRY("The demo map"),
    BLANK(ENTRY),
    SUBHEADING("Generated content"),
    ENTRY("Fonts and pictures"),
    ENTRY("Sounds and music"),
    ENTRY("Models and materials"),
    BLANK(ENTRY),
    SUBHEADING("Test fixtures"),
    ENTRY("Maps, saves and packages"),
    ENTRY("Broken files on purpose"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("TESTING"),
    BLANK(HEADING),
    SUBHEADING("Unit tests"),
    ENTRY("GoogleTest under CTest"),
    ENTRY("One file per source pair"),
    BLANK(ENTRY),
    SUBHEADING("Display tests"),
    ENTRY("Xvfb and Mesa"),
    ENTRY("Pixel probes"),
    BLANK(ENTRY),
    SUBHEADING("Sanitizers"),
    ENTRY("Address and undefined behaviour"),
    ENTRY("Threads"),
    BLANK(ENTRY),
    SUBHEADING("Fuzzing"),
    ENTRY("libFuzzer targets"),
    ENTRY("Map and package inputs"),
    BLANK(ENTRY),
    SUBHEADING("Benchmarks"),
    ENTRY("Google Benchmark"),
    ENTRY("Timed runs"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("BUILT WITH"),
    BLANK(HEADING),
    SUBHEADING("Window and input"),
    ENTRY("SDL2"),
    ENTRY("Mesa"),
    BLANK(ENTRY),
    SUBHEADING("Sound"),
    ENTRY("OpenAL Soft"),
    ENTRY("libogg and libvorbis"),
    BLANK(ENTRY),
    SUBHEADING("Movies"),
    ENTRY("libtheora"),
    ENTRY("The Ogg container"),
    BLANK(ENTRY),
    SUBHEADING("Pictures and fonts"),
    ENTRY("libpng"),
    ENTRY("FreeType"),
    BLANK(ENTRY),
    SUBHEADING("Scripts and text"),
    ENTRY("AngelScript"),
    ENTRY("mcpp"),
    BLANK(ENTRY),
    SUBHEADING("Packages"),
    ENTRY("zlib"),
    ENTRY("Debian packages"),
    ENTRY("CMake and Ninja"),
    ENTRY("GCC and Clang"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    HEADING("THANK YOU FOR PLAYING"),
    BLANK(HEADING),
    SUBHEADING("See you on the next level"),
    ENTRY("Thanks to everyone who plays"),
    ENTRY("Come back soon"),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
    BLANK(ENTRY),
};

#undef HEADING
#undef SUBHEADING
#undef ENTRY
#undef BLANK

// Measured once when the roll starts: the heights do not change while it runs.
float rowHeights[zanCredits::NUM_ROWS];

// The cheats of the cheat-select menu that finishing each difficulty unlocks (easy unlocks none).
const int normalCheats[] = {1, 8, 23};
const int hardCheats[] = {1, 2, 3};
// Holds every index of the two lists above, and 0, 4 and 10 besides.
const int hardcoreCheats[] = {0, 1, 2, 3, 4, 8, 10, 23};

// Takes the list by reference to an array, so its length is deduced and a list can grow without a
// count to keep in step. It only sets flags and never clears one, so cheats unlocked earlier stay
// unlocked. The indices go into cheatsEnabled unchecked and must lie within it.
template <size_t N> void Unlock(const int (&cheats)[N]) {
    for (int cheat : cheats) {
        zanGameInterface::cheatsEnabled[cheat] = 1;
    }
}

// Null while there is no game object, so callers have to test the result: InitCredits falls back
// to zero heights and DrawCredits draws nothing.
zanFont *BigFont() {
    return zanGame::cLocal != nullptr ? zanGame::cLocal->BigFont() : nullptr;
}

} // namespace

// Hands out the live table itself, not a copy: the y values change with each UpdateCredits, and a
// write through the pointer changes the roll.
creditEntry_t *zanCredits::Rows() {
    return gameCredits;
}

// Rewrites every position and height, so a second roll starts from the bottom again whatever the
// last one left behind.
void zanCamera::InitCredits() {
    zanFont *font = BigFont();
    for (int i = 0; i < zanCredits::NUM_ROWS; i++) {
        // Row 0 starts at 240, the bottom edge, row 1 at 258 and the last, row 383, at 240 + 18 *
        // 383 = 7134. At 0.25 a tic that last row needs 28536 tics to reach the top edge, close to
        // eight minutes at 60 tics a second.
        gameCredits[i].y = static_cast<float>(zanRenderScreen::SCREEN_HEIGHT) + zanCredits::ROW_SPACING * i;
        // The scale is halved here just as in DrawCredits; the two must agree, or rows would
        // vanish too early or too late at the top edge. Without a font the height is 0 and a row
        // counts as gone once its y falls below 0.
        rowHeights[i] =
            font != nullptr ? font->StringHeight(gameCredits[i].text, gameCredits[i].scale * 0.5f, 0) : 0.0f;
    }
    // The rows are placed by now, so the roll can run without a game object; only the cheats need
    // one.
    if (zanGame::cLocal == nullptr) {
        return;
    }
    // Difficulties 1 to 3 each have a list of their own; 0 and any other value unlock nothing.
    switch (zanGame::cLocal->GetDifficulty()) {
    case 1:
        Unlock(normalCheats);
        break;
    case 2:
        Unlock(hardCheats);
        break;
    case 3:
        Unlock(hardcoreCheats);
        break;
    default:
        break;
    }
    // Reached for every difficulty, so the flags are stored even when none was added.
    zanGameInterface::StoreCheats();
}

// Moves the rows by a fixed step per call, with no regard to elapsed time, so the speed of the
// roll depends on being called once per tic. Steps of 0.25 are exact in a float at these sizes, so
// the spacing between rows does not drift.
void zanCamera::UpdateCredits() {
    for (int i = 0; i < zanCredits::NUM_ROWS; i++) {
        creditEntry_t &row = gameCredits[i];
        row.y -= zanCredits::SPEED;
        // y is the row's top edge and grows downwards, so a row has left only when it is its own
        // height above 0. A row 10 units high goes on past y = 0 and is parked at -10, where
        // DrawCredits no longer draws it.
        if (row.y < -rowHeights[i]) {
            row.y = -rowHeights[i];
            // The rows keep their order and spacing, so the last one decides when the roll is
            // over; the earlier ones are merely parked.
            if (i == zanCredits::NUM_ROWS - 1) {
                // Without a host the roll still comes to rest, but nobody is told that it ended.
                if (zanGame::cCameraHost != nullptr) {
                    zanGame::cCameraHost->GameOver();
                }
                return;
            }
        }
    }
}

// Draws in the virtual screen's units, the same ones the row positions use, so the layout does not
// depend on the window size.
void zanCamera::DrawCredits() {
    zanFont *font = BigFont();
    // All the checks come before the first push: a return after it would leave the matrix stacks
    // one level too deep.
    if (font == nullptr || zanRender::cMatrixStack == nullptr || zanRender::cScreen == nullptr) {
        return;
    }
    // SetOrtho replaces the view set up for the scene, so both matrices are saved first and put
    // back at the end for whatever is drawn next.
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::PROJECTION);
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cScreen->SetOrtho(true, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    for (int i = 0; i < zanCredits::NUM_ROWS; i++) {
        const creditEntry_t &row = gameCredits[i];
        // Both comparisons are strict, which leaves out a row still waiting at 240 and one parked
        // at minus its height. With rows 18 units apart, only about 14 of the 384 pass at a time.
        if (row.y < zanRenderScreen::SCREEN_HEIGHT && row.y > -rowHeights[i]) {
            font->DrawString(row.text, zanRenderScreen::SCREEN_WIDTH / 2.0f, row.y, row.scale * 0.5f, true,
                             *row.color, zanColor::white);
        }
    }
    // Popped in the reverse order of the pushes, one pop for each push.
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::PROJECTION);
}
