// The bytes of heap the program holds: glibc's count, or the sanitizer allocator's.
#include "monkey/heap.h"

#if defined(__SANITIZE_ADDRESS__)
#define GEMTAP_ASAN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GEMTAP_ASAN_HEAP 1
#endif
#endif

#ifdef GEMTAP_ASAN_HEAP
// The sanitizer runtime's own count; GCC ships no header for it, so it is declared here.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace gt {

size_t heapInUse() {
#ifdef GEMTAP_ASAN_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

}  // namespace gt
