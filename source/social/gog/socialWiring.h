// The store's wiring: the manager, the achievements and the user content behind their pointers.
// The program runs it first, before it asks the store whether to restart through it; the test
// programs that link the store layer run it before their first test.
#pragma once

class zanSocialAchievements;
class zanSocialContentManager;
class zanSocialManager;

namespace zanSocial {
void Wire();

// The one object of each service, which Wire installs behind its pointer.
zanSocialAchievements &Achievements();
zanSocialManager &Manager();
zanSocialContentManager &UserContent();
} // namespace zanSocial
