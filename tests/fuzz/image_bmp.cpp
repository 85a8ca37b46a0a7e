// libFuzzer entry for the BMP decoder.
#include "decodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return FuzzPictureDecoder(IFT_BMP, data, size);
}
