/*
 * Defines the factory pointer behind Create, null at first so early calls return null.
 */
#include "game/actors/scriptObject.h"

zanScriptObject *(*zanScriptObject::factory)(kind_t kind) = nullptr;
