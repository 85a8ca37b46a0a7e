/*
 * Defines the shared script manager pointer, null until it is assigned.
 */
#include "script/scriptSystem.h"

zanScriptManager *zanGame::cScriptManager = nullptr;
