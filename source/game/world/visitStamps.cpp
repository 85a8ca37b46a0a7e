#include "game/world/visitStamps.h"

void zanVisitStamps::BeginPass(uint32_t newCount) {
    if (stamps.Length() < newCount) {
        stamps.Reallocate(newCount);
        while (stamps.Length() < newCount) {
            stamps.Push(0);
        }
    }
    count = newCount;
    pass++;
    if (pass == 0) {
        // Wrapped: a stamp left by an old pass could equal the new numbers.
        for (unsigned i = 0; i < stamps.Length(); i++) {
            stamps[i] = 0;
        }
        pass = 1;
    }
}

void zanVisitStamps::Free() {
    stamps.Empty();
    count = 0;
}
