// The gameplay screen (menu 9): difficulty, particle collision, the game's show and play
// switches, the violence level, and the way to the head-bobbing and HUD screens. Difficulty is a
// game variable, not a cvar: the screen's cycle works on the hidden cvar "g_difficulty", copied
// from the game when the screen opens and back into it on every change.
#include "core/cvar.h"
#include "game/ai/ai.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"

class zanMenuGameplay : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuGameplay);

  public:
    zanMenuGameplay() = default;
    explicit zanMenuGameplay(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    // Shows the game's difficulty, whatever the cvar was left at.
    void OnShow() override;
    void Update() override;
    static void OnDifficultyChange(zanMenuObject *item);
    static void OnViewBobbing(zanMenuObject *item);
    static void OnHUDOptions(zanMenuObject *item);
    static void OnSelect(zanMenuObject *item);
};

ZAN_DEFINE_CLASS(zanMenuGameplay, zanMenuBase);
zanMenuGameplay local_zanMenuGameplay(MENU_GAMEPLAY);

namespace {

constexpr float LEFT = 78.0f;
constexpr float RIGHT = 546.0f;

zanMenuSettings::rect_t Row(float y) {
    return {LEFT, y, RIGHT, y + 18.0f};
}

struct toggleRow_t {
    const char *label;
    const char *cvar;
};

const toggleRow_t toggleRows[] = {
    {"$str_063", "g_extendeddrawdistance"}, {"$str_064", "g_showintromovie"},
    {"$str_065", "g_showgameintros"},       {"$str_066", "g_showplayerdeath"},
    {"$str_069", "g_weaponbobbing"},        {"$str_070", "g_autoswitchnewweapon"},
    {"$str_071", "g_environmentsounds"},
};

// The screen's own: its difficulty cycle binds it, and OnShow and the cycle's change read it.
zanCvar
    cvarDifficulty("g_difficulty", CVF_INT | CVF_HIDDEN, "1",
                   "Game difficulty (internal use only. use the game variable to set difficulty instead)");

} // namespace

void zanMenuGameplay::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    zanMenuObjectCycle *difficulty = AddCycle(*this, "$str_072", Row(187.2f), "g_difficulty");
    difficulty->AddItem("0", "easy");
    difficulty->AddItem("1", "normal");
    difficulty->AddItem("2", "hard");
    difficulty->AddItem("3", "hardcore");
    difficulty->selectCallback = OnDifficultyChange;
    zanMenuObjectCycle *particles = AddCycle(*this, "$str_077", Row(207.2f), "g_perpolyparticlecollision");
    particles->AddItem("0", "default");
    particles->AddItem("1", "precise");
    float y = 227.2f;
    for (const toggleRow_t &row : toggleRows) {
        AddToggle(*this, row.label, Row(y), row.cvar);
        y += 20.0f;
    }
    zanMenuObjectCycle *violence = AddCycle(*this, "$str_182", Row(367.2f), "g_violencelevel");
    violence->AddItem("0", "$str_183");
    violence->AddItem("1", "$str_184");
    violence->AddItem("2", "$str_185");
    zanMenuSettings::AddButton(*this, "head bobbing options", Row(387.2f), zanMenuObject::LABEL_LEFT,
                               OnViewBobbing);
    zanMenuSettings::AddButton(*this, "hud options", Row(407.2f), zanMenuObject::LABEL_LEFT, OnHUDOptions);
    zanMenuSettings::AddButton(*this, "$str_059", {LEFT, 488.8f, RIGHT, 506.8f}, zanMenuObject::LABEL_CENTRED,
                               OnSelect);
}

void zanMenuGameplay::OnShow() {
    zanMenuBase::OnShow();
    const int difficulty = zanGame::cLocal->GetDifficulty();
    cvarDifficulty.Set(difficulty == 0 || difficulty == 2 || difficulty == 3 ? difficulty : 1);
}

void zanMenuGameplay::OnDifficultyChange(zanMenuObject *) {
    static const char *const values[] = {"0", "1", "2", "3"};
    const int difficulty = cvarDifficulty.GetInt();
    if (difficulty >= 0 && difficulty <= 3) {
        zanGame::cLocal->Defs().gameVars.SetValue("g_difficulty", values[difficulty]);
    }
    // The enemies already in the level take the new difficulty's scalars at once.
    zanAI::ApplyDifficultyToLevel();
}

void zanMenuGameplay::OnViewBobbing(zanMenuObject *) {
    zanGame::cLocal->SetMenu(MENU_HEADBOBBING);
}

void zanMenuGameplay::OnHUDOptions(zanMenuObject *) {
    zanGame::cLocal->SetMenu(MENU_HUDOPTIONS);
}

void zanMenuGameplay::OnSelect(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}

void zanMenuGameplay::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuGameplay::Display() {
    zanMenuSettings::DrawFrame(*this, {40.0f, 34.0f, 280.0f, 62.0f}, "$str_053", 40.0f,
                               {40.0f, 64.0f, 280.0f, 208.0f});
    zanRender::cScreen->SetOrtho(false, 624.0f, 624.0f);
    zanMenuSettings::DrawItemBar(*this, LEFT, 468.0f);
    DrawItems();
}
