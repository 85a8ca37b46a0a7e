// The trial build's heap: memory the trial's child maps for itself, from which the script
// library's blocks come while the child builds. The child is a fork of a game with other threads
// (the script watchdog, the job workers, the sound mixer, SDL's, Mesa's, a test's), and a thread
// that was inside the process's allocator at the moment of the fork leaves the allocator's locks
// held in the child for good, where the child's first allocation then waits for ever. glibc's
// malloc takes its locks around a fork; the AddressSanitizer runtime of GCC 12, which the test
// builds use, does not, and every thread it starts allocates at once. A child that takes nothing
// from the process's allocator waits on no such lock, whatever the other threads were doing.
//
//     // in the child, before the build
//     zanScriptTrialHeap::Begin();
//     // the host's memory functions, for every block the library asks for or lets go
//     if ( zanScriptTrialHeap::Active() ) { return zanScriptTrialHeap::Alloc( size ); }
//
// The blocks of the parent's that the build lets go are left as they are: the child ends with
// the build, and its memory with it. One heap per process, for the child's only thread.
#pragma once

#include <cstddef>

namespace zanScriptTrialHeap {

// Maps the heap's address space (reserved, not committed) and makes the heap the active one;
// false, and the process's allocator stays the one in use, when no space can be mapped.
bool Begin();
bool Active();
// A block as aligned as malloc's; null when the heap's space is used up.
void *Alloc(size_t size);
// True when the block was handed out by the heap.
bool Holds(const void *block);
// True when the block is the heap's, which takes it back; a block of the parent's is not touched.
bool Free(void *block);

} // namespace zanScriptTrialHeap
