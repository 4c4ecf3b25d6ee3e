#include "MemoryTuning.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace MemoryTuning {

void keepFreedMemory()
{
#if defined(M_TRIM_THRESHOLD)
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}
