// The console command "buildvis <file.map> [samples]": bakes which static meshes each sector of
// a map can see (visBaker.h) and writes the records alone as "visibility.bin" and, with the
// map's own blocks, as "out.map", both under the base folder. The samples give the spacing of a
// sector's sample points in world scales (10.24 units each, 3 when not given); a spacing under
// one unit would subdivide a sector without end and is refused with the usage line. A map the
// baker cannot draw anything of (no static mesh, no program) comes out as a plain copy.
#include "core/archive.h"
#include "core/cmd.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "tools/visBaker.h"
#include "tools/visMap.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float WORLD_SCALE = 10.24f;
constexpr float DEFAULT_SAMPLES = 3.0f;
constexpr float MIN_SPACING = 1.0f;
constexpr const char *VISIBILITY_FILE = "visibility.bin";
constexpr const char *MAP_FILE = "out.map";

bool Write(const zanArchive &archive, const char *name) {
    if (!archive.WriteToFile(name, true)) {
        zan::cLog->Warning("buildvis: %s not written\n", name);
        return false;
    }
    zan::cLog->Printf("wrote %s\n", zanStr::FormatPath(name).c_str());
    return true;
}

void Bake(const char *name, zanArchive &image, float spacing) {
    zanVisMap map;
    if (!map.Read(name, image)) {
        return;
    }
    zanVisBaker baker;
    zanArchiveDataSet records;
    if (!baker.Bake(map, spacing, records)) {
        Write(image, MAP_FILE);
        return;
    }
    if (baker.Stopped()) {
        zan::cLog->Printf("buildvis: stopped after %d of %zu sectors\n", records.GetChunkCount(),
                          map.sectors.size());
    }
    zanArchive visibility;
    visibility.Init();
    visibility <<= records;
    zanArchive out;
    if (!zanVisMap::WithVisibility(image, records, out)) {
        zan::cLog->Warning("buildvis: %s could not be copied; %s not written\n", name, MAP_FILE);
        return;
    }
    Write(visibility, VISIBILITY_FILE);
    Write(out, MAP_FILE);
}

void FCmd_buildvis() {
    const int argc = zan::cCommands->GetArgc();
    const float samples = argc == 3 ? float(atof(zan::cCommands->GetArgv(2))) : DEFAULT_SAMPLES;
    const float spacing = samples * WORLD_SCALE;
    if ((argc != 2 && argc != 3) || !std::isfinite(spacing) || !(spacing >= MIN_SPACING)) {
        zan::cLog->Printf("buildvis <file.map> <subdiv samples (default = 3)>\n");
        return;
    }
    const char *name = zan::cCommands->GetArgv(1);
    unsigned char *data = nullptr;
    const uint64_t size = zan::cPakFiles->OpenExternalFile(name, &data);
    if (size == zanPakFile::nosize || data == nullptr) {
        zan::cLog->Warning("buildvis: unable to read %s\n", name);
        return;
    }
    {
        zanArchive image(data, size_t(size));
        Bake(name, image, spacing);
    }
    zanFree(data);
}

zanCommandItem cmd_buildvis("buildvis", FCmd_buildvis);

} // namespace
