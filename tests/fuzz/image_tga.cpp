// libFuzzer entry for the TGA decoder.
#include "decodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return FuzzPictureDecoder(IFT_TGA, data, size);
}
