// libFuzzer entry for the model file reader: any input must be refused or read whole, never
// read or written outside its buffers; a refused file leaves the model empty.
#include "renderer/model.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // An exact copy, so the sanitizer sees any read past the end of the file.
    std::unique_ptr<uint8_t[]> file(new uint8_t[size]);
    memcpy(file.get(), data, size);
    zanVantorModel model;
    zanStr reason;
    if (!model.ParseFile(file.get(), size, reason)) {
        if (model.IsValid()) {
            __builtin_trap();
        }
        return 0;
    }
    // What was read holds together: every index names a vertex of its surface.
    for (unsigned n = 0; n < model.nodes.Length(); n++) {
        for (unsigned m = 0; m < model.nodes[n].meshObjects.Length(); m++) {
            const zanArray<meshSurface_t> &surfaces = model.nodes[n].meshObjects[m].surfaces;
            for (unsigned s = 0; s < surfaces.Length(); s++) {
                for (int i = 0; i < surfaces[s].indexCount; i++) {
                    if (surfaces[s].indices[i] >= static_cast<uint32_t>(surfaces[s].vertexCount)) {
                        __builtin_trap();
                    }
                }
            }
        }
    }
    return 0;
}
