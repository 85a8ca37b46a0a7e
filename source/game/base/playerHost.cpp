/*
 * Defines the player's host pointer, already null before dynamic initialisation of statics begins.
 */
#include "game/base/playerHost.h"

zanPlayerHost *zanGame::cPlayerHost = nullptr;
