#ifndef VESKAR_MEMORYREUSE_H
#define VESKAR_MEMORYREUSE_H

// Asks the allocator to keep freed memory for the next allocation rather than hand it back to
// the system: for servers whose threads free buffers of megabytes many times a second, each of
// which would otherwise be mapped and faulted in anew, page by page.
void keepFreedMemoryForReuse();

#endif // VESKAR_MEMORYREUSE_H
