// Replaces the global operator new for the program it is linked into, counting every call.
#include "alloc_count.h"

#include <cstdlib>
#include <new>

namespace {
long allocations = 0;
}

long heapAllocations() { return allocations; }

void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
