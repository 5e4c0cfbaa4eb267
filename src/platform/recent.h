// A list that keeps only its most recent entries, for records that a long run keeps adding to.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace gt {

/// Once `list` holds twice `keep` entries, forgets the oldest `keep` of them (so each
/// entry is moved at most once: adding stays cheap). Gives how many were forgotten.
template <class T>
size_t keepRecent(std::vector<T>& list, size_t keep) {
  if (list.size() < 2 * keep) return 0;
  list.erase(list.begin(), list.begin() + std::ptrdiff_t(keep));
  return keep;
}

}  // namespace gt
