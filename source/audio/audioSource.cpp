/*
 * Numbers sounds from one shared counter, stepping over 0 when it wraps.
 */
#include "audio/audioSource.h"

uint32_t zanAudioSource::CurUniqueSndID = 0;

uint32_t zanAudioSource::NextUniqueID() {
    CurUniqueSndID++;
    if (CurUniqueSndID == 0) {
        CurUniqueSndID = 1;
    }
    return CurUniqueSndID;
}
