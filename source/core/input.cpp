/*
 * Queues input events in a ring of fixed size and passes window focus changes to subscribers.
 * PostEvent writes at writeIndex and NextEvent reads at readIndex; both wrap, and equal indices
 * mean the ring is empty. Storage starts as the array inside the object, and AllocateRing can swap
 * it for a heap block. The saved joystick axis settings and the default device object behind
 * zan::cInput are defined here too.
 */
#include "core/input.h"

#include "core/cvar.h"
#include "framework/assertion.h"
#include "framework/log.h"

#include <cstdlib>

zanCvar zanInput::cvarJoystick_XAxis("in_joystick_xaxis", CVF_INT | CVF_CONFIG, "2", " ");
zanCvar zanInput::cvarJoystick_XInvert("in_joystick_xinvert", CVF_INT | CVF_CONFIG, "0", " ");
zanCvar zanInput::cvarJoystick_YAxis("in_joystick_yaxis", CVF_INT | CVF_CONFIG, "1", " ");
zanCvar zanInput::cvarJoystick_YInvert("in_joystick_yinvert", CVF_INT | CVF_CONFIG, "1", " ");
zanCvar zanInput::cvarJoystick_StrafeAxis("in_joystick_strafeaxis", CVF_INT | CVF_CONFIG, "0", " ");
zanCvar zanInput::cvarJoystick_StrafeInvert("in_joystick_strafeinvert", CVF_INT | CVF_CONFIG, "0", " ");
zanCvar zanInput::cvarJoystick_LookAxis("in_joystick_lookaxis", CVF_INT | CVF_CONFIG, "3", " ");
zanCvar zanInput::cvarJoystick_LookInvert("in_joystick_lookinvert", CVF_INT | CVF_CONFIG, "0", " ");

// No devices until the platform registers its own (zanInputSDL); the session still drains the
// ring of this one.
static zanInput inputNone;
// constinit sets the pointer before any dynamic initialiser runs, so a static constructor
// elsewhere does not find it null.
constinit zanInput *zan::cInput = &inputNone;

zanInput::zanInput() {
    events = inlineRing;
    for (inputEvent_t &slot : inlineRing) {
        slot = {0, 0, 0, 0, 0, -1};
    }
}

zanInput::~zanInput() {
    if (events != inlineRing) {
        free(events);
    }
}

void zanInput::AllocateRing(uint32_t size) {
    // One slot stays empty, so a ring of one could hold nothing; the current ring is then kept.
    if (size < 2) {
        return;
    }
    inputEvent_t *storage = static_cast<inputEvent_t *>(malloc(size * sizeof(inputEvent_t)));
    if (storage == nullptr) {
        zan::cLog->Error("zanInput::AllocateRing: failed on allocation of %u events", size);
    }
    for (uint32_t i = 0; i < size; i++) {
        storage[i] = {0, 0, 0, 0, 0, -1};
    }
    if (events != inlineRing) {
        free(events);
    }
    events = storage;
    ringSize = size;
    // Unread events of the old ring are dropped, not copied, so size the ring before events
    // arrive.
    writeIndex = 0;
    readIndex = 0;
}

bool zanInput::PostEvent(const inputEvent_t &event) {
    // Filling the last free slot would make the indices equal, which reads as empty. With 64 slots
    // the ring therefore holds 63 events: at writeIndex 63 and readIndex 0, next is 0 and the
    // event is refused.
    const uint32_t next = (writeIndex + 1) % ringSize;
    if (next == readIndex) {
        // Warned once per overflow, not once per dropped event: a flood would otherwise
        // bury the console.
        if (!bOverflowWarned && zan::cvarDeveloper.GetBool()) {
            zan::cLog->Warning("zanInput::PostEvent: event ring full (%u events), dropping new events\n",
                               ringSize - 1);
        }
        bOverflowWarned = true;
        return false;
    }
    bOverflowWarned = false;
    events[writeIndex] = event;
    writeIndex = next;
    return true;
}

const inputEvent_t *zanInput::NextEvent() {
    if (readIndex == writeIndex) {
        return nullptr;
    }
    const inputEvent_t *event = &events[readIndex];
    readIndex = (readIndex + 1) % ringSize;
    return event;
}

void zanInput::AddFocusListener(zanInputFocusListener &listener) {
    for (int i = 0; i < numFocusListeners; i++) {
        if (focusListeners[i] == &listener) {
            return;
        }
    }
    if (!zanCheck(numFocusListeners < maxFocusListeners)) {
        return;
    }
    focusListeners[numFocusListeners++] = &listener;
}

bool zanInput::FocusHeldElsewhere() {
    for (int i = 0; i < numFocusListeners; i++) {
        // The first holder settles it; later listeners are not asked.
        if (focusListeners[i]->HoldsFocus()) {
            return true;
        }
    }
    return false;
}

void zanInput::NotifyFocus(bool focused) {
    for (int i = 0; i < numFocusListeners; i++) {
        focusListeners[i]->OnFocusChanged(focused);
    }
}
