// libFuzzer entry for the visibility baker's map reader: the input is a map file image, read as
// buildvis reads it and, when it is accepted, walked as the baker walks it (every sector's
// corners and area, every mesh's bound and transform), then given its visibility block. Any
// read outside the image is a finding; a damaged map must be refused. The test command seeds it
// with the generated test maps.
#include "core/archive.h"
#include "tools/visMap.h"

#include "fuzzSystem.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool installed = (zanFuzzSystem::Install(), true);
    (void)installed;
    if (size == 0) {
        return 0;
    }
    std::vector<unsigned char> image(data, data + size);
    zanArchive map(image.data(), image.size());
    zanVisMap reader;
    if (!reader.Read("fuzz.map", map)) {
        return 0;
    }
    float sum = 0.0f;
    for (const visSector_t &sector : reader.sectors) {
        sum += reader.DrawDistance(sector) + sector.corners[2].z + sector.ceilingZ[2];
    }
    for (const std::vector<visMesh_t> &cell : reader.cells) {
        for (const visMesh_t &mesh : cell) {
            sum += mesh.bound.max.x + mesh.transform[14] + float(strlen(mesh.model.c_str()));
        }
    }
    zanArchiveDataSet records;
    records.Init();
    const unsigned char mask[8] = {};
    for (size_t s = 0; s < reader.sectors.size(); s++) {
        records.AddChunk(mask, int(sizeof(mask)));
    }
    zanArchive out;
    if (!zanVisMap::WithVisibility(map, records, out) || out.GetBlockCount() != zanVisMap::MAP_BLOCKS + 1) {
        __builtin_trap();
    }
    // What was read is used, so the reads are not optimised away.
    static volatile float sink;
    sink = sum;
    return 0;
}
