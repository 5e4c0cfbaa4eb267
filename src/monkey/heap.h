// The bytes of heap the program holds, for the monkey's check that memory stays flat.
#pragma once

#include <cstddef>

namespace gt {

/// Bytes allocated and not yet freed: the allocator's own count (the sanitizers' count in a
/// sanitizer build), so freed memory kept for reuse or in quarantine does not show.
size_t heapInUse();

}  // namespace gt
