// The audio screen (menu 8): sound and music volume, the soundtrack and the reverb. Paused music
// plays while the screen is open, so that the music volume can be heard while it is set.
#include "audio/music.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"

// Init builds five rows: four name the setting they edit, and the last is a button that closes the
// menu. Update advances the fade and then ticks the rows, while Display draws the frame, the item
// bar and the rows over them. OnShow and OnHide work as a pair, sharing a flag with the music's
// earlier state.
class zanMenuAudio : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuAudio);

  public:
    zanMenuAudio() = default;
    explicit zanMenuAudio(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    // Resumes paused music.
    void OnShow() override;
    // Pauses again the music OnShow resumed.
    void OnHide() override;
    void Update() override;
    static void OnSelect(zanMenuObject *item);

    bool musicWasPaused = false;
    zanMenuObjectCycle *musicVersion = nullptr;
};

ZAN_DEFINE_CLASS(zanMenuAudio, zanMenuBase);
// Construction enters the instance in the menu table before main runs, so the rows wait for Init.
zanMenuAudio local_zanMenuAudio(MENU_AUDIO);

void zanMenuAudio::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    // A slide bar takes position and size (33 + 254 ends at 287); the other rows take two corners.
    AddSlidebar(*this, "$str_060", {33.0f, 94.667f, 254.0f, 16.0f}, "snd_volume");
    AddSlidebar(*this, "$str_061", {33.0f, 142.667f, 254.0f, 16.0f}, "snd_musicvolume");
    musicVersion =
        AddCycle(*this, "$menu_audio_musicversion", {25.0f, 190.667f, 295.0f, 208.667f}, "g_altsoundtrack");
    musicVersion->AddItem("0", "Classic");
    musicVersion->AddItem("1", "Arranged");
    AddToggle(*this, "$str_062", {25.0f, 210.667f, 295.0f, 228.667f}, "snd_hardwarereverb");
    zanMenuSettings::AddButton(*this, "$str_059", {25.0f, 246.667f, 295.0f, 264.667f},
                               zanMenuObject::LABEL_CENTRED, OnSelect);
}

void zanMenuAudio::OnShow() {
    zanMenuBase::OnShow();
    // Read before Resume changes it; with music already playing, or none, OnHide pauses nothing.
    musicWasPaused = zan::cMusic != nullptr && zan::cMusic->Paused();
    if (musicWasPaused) {
        zan::cMusic->Resume();
    }
}

void zanMenuAudio::OnHide() {
    zanMenuBase::OnHide();
    if (musicWasPaused && zan::cMusic != nullptr) {
        zan::cMusic->Pause();
    }
    musicWasPaused = false;
}

void zanMenuAudio::Update() {
    // This must come first: it raises alpha by 0.05, and UpdateItems ignores the pointer until
    // alpha reaches 1, about 20 updates from 0.
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuAudio::OnSelect(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}

void zanMenuAudio::Display() {
    zanMenuSettings::DrawFrame(*this, {25.0f, 33.0f, 295.0f, 61.0f}, "$str_055", 39.0f,
                               {25.0f, 63.0f, 295.0f, 209.0f});
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    zanMenuSettings::DrawItemBar(*this, 25.0f, 270.0f, 244.0f);
    DrawItems();
}
