#include "rhi/rhiQuery.h"

#include <cstdlib>

float zanRHIOcclusionQuery::m_rndTable[zanRHIOcclusionQuery::RANDOM_TABLE_SIZE];
int zanRHIOcclusionQuery::m_rndCursor = 0;

namespace {
// Fills the random table before main. The values only spread re-issued queries over frames,
// so the runtime's generator, unseeded, serves.
struct randomTableFiller_t {
    randomTableFiller_t() {
        for (float &entry : zanRHIOcclusionQuery::m_rndTable) {
            entry = static_cast<float>(rand() % 32768) / 32768.0f;
        }
        zanRHIOcclusionQuery::m_rndTable[0] = 0.0f;
        zanRHIOcclusionQuery::m_rndTable[1024] = 0.0f;
        zanRHIOcclusionQuery::m_rndTable[2048] = 0.0f;
        zanRHIOcclusionQuery::m_rndCursor = 0;
    }
};
const randomTableFiller_t randomTableFiller;
} // namespace
