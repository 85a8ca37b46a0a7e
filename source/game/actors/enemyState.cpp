/*
 * Defines the shared enemy-state pointer, null until an implementation is assigned to it.
 */
#include "game/actors/enemyState.h"

zanEnemyState *zanGame::cEnemyState = nullptr;
