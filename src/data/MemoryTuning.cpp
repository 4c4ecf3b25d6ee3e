#include "MemoryTuning.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace MemoryTuning {

void keepFreedMemory()
{
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    // Setting the trim threshold stops the C library from raising its mmap threshold as it goes,
    // so every block over 128 KiB would be mapped and unmapped afresh: the largest blocks of a
    // list (32 MiB, the most the library allows) come from the heap as well.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}
