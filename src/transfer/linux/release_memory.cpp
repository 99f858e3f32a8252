// glibc keeps freed memory in its arenas; malloc_trim returns the free pages of all of them.
#include <malloc.h>

#include "transfer/release_memory.h"

namespace zv::transfer {

void ReleaseFreeMemory() {
    ::malloc_trim(0);
}

}  // namespace zv::transfer
