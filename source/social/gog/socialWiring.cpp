/*
 * Installs the service objects behind their pointers, which stay null until then.
 */
#include "social/gog/socialWiring.h"

#include "social/socialAchievements.h"
#include "social/socialContent.h"
#include "social/socialManager.h"

void zanSocial::Wire() {
    cAchievements = &Achievements();
    cManager = &Manager();
    cUserContent = &UserContent();
}
