/*
 * Chooses one GPU preset from the virtual vendor checks, so the context must have identified the
 * GPU before this runs.
 */
#include "rhi/rhiContext.h"

#include "system/system.h"

void zanRHIContext::DetermineAppropriateConfigs() {
    // The player's own settings win over any preset.
    if (zan::cSystem->UserConfigExists("config.cfg")) {
        return;
    }
    const char *preset = "gpu_safemode.cfg";
    if (IsNVidia() || IsAMD()) {
        preset = "gpu_high.cfg";
    } else if (IsIntel()) {
        preset = "gpu_low.cfg";
    }
    zan::cSystem->ReadConfigFile(preset);
}
