// The pending load: a save game that was read and checked, kept while its map loads, whose
// progress is restored before the world reads it and whose player is placed once it has loaded.
//
//     saves.Keep( data, size );   // the file checked; its map is asked for
//     if ( saves.loading ) { ...restore from saves.data... saves.Release(); }
//
// Main thread only.
#pragma once

#include <cstddef>

class zanSaveBuffer {
  public:
    // Takes the zone block and marks a load under way.
    void Keep(unsigned char *file, size_t fileSize) {
        data = file;
        size = fileSize;
        loading = true;
    }
    // Frees the kept file; the load under way, if any, goes on without it.
    void Release();

    unsigned char *data = nullptr;
    size_t size = 0;
    bool loading = false;
};
