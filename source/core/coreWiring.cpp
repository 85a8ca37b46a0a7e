#include "core/coreWiring.h"

#include "core/qar/pakFile.h"
#include "framework/binFile/binFile.h"

void zanCore::Wire() {
    zan::cFiles = zan::cPakFiles;
}
