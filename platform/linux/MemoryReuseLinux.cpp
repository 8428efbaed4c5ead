#include "platform/MemoryReuse.h"

#include <malloc.h>

void keepFreedMemoryForReuse()
{
    // Blocks up to 32 MB (glibc's highest threshold) come from the heap instead of mappings of
    // their own, and a heap keeps up to 16 MB free at its top instead of trimming at twice the
    // last freed mapping.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
}
