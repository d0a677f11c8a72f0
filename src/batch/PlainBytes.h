// Finding and copying the bytes of a text that are written as they are: the
// texts of a results line (JSON) and the values in a run log's line (HTML).
// Both are written for every unit of a run and are short and plain nearly
// always, so they are checked sixteen bytes at a time (the compiler's vector
// types, SSE2 on x86-64), and a text shorter than that as two words that
// overlap, read once and stored as read.
//
// A Rule says which bytes are plain: static bool Any(Bytes16) is true when
// one of the sixteen is not, static bool Byte(unsigned char) when this one is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace helmsor::plain {

using Bytes16 = unsigned char __attribute__((vector_size(16)));

template <typename Word>
Word Load(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

inline Bytes16 Pair(uint64_t low, uint64_t high) {
  const uint64_t halves[2] = {low, high};
  Bytes16 v;
  std::memcpy(&v, halves, sizeof v);
  return v;
}

// True when a compare's result holds a hit.
template <typename Vector>
bool AnySet(Vector hit) {
  uint64_t halves[2];
  std::memcpy(halves, &hit, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// The length of the run of plain bytes the n bytes at p begin with.
template <typename Rule>
size_t PlainEnd(const char* p, size_t n) {
  constexpr size_t kBlock = sizeof(Bytes16);
  size_t at = 0;
  if (n >= kBlock) {
    while (n - at >= kBlock && !Rule::Any(Load<Bytes16>(p + at))) at += kBlock;
    // The rest as the last block, overlapping what was scanned.
    if (n - at < kBlock && !Rule::Any(Load<Bytes16>(p + n - kBlock))) return n;
  } else if (n >= 8) {
    if (!Rule::Any(Pair(Load<uint64_t>(p), Load<uint64_t>(p + n - 8)))) return n;
  } else if (n >= 4) {
    const uint64_t both = Load<uint32_t>(p) | static_cast<uint64_t>(Load<uint32_t>(p + n - 4)) << 32;
    if (!Rule::Any(Pair(both, both))) return n;
  }
  while (at < n && Rule::Byte(static_cast<unsigned char>(p[at]))) ++at;
  return at;
}

// Copies the n bytes at s to d when all of them are plain and says whether
// they were (d may then hold part of them).
template <typename Rule>
bool CopyIfPlain(const char* s, size_t n, char* d) {
  if (n >= 16) {
    for (size_t i = 0; n - i > 16; i += 16) {
      const Bytes16 v = Load<Bytes16>(s + i);
      if (Rule::Any(v)) return false;
      std::memcpy(d + i, &v, sizeof v);
    }
    const Bytes16 last = Load<Bytes16>(s + n - 16);  // overlaps the block before
    if (Rule::Any(last)) return false;
    std::memcpy(d + n - 16, &last, sizeof last);
    return true;
  }
  if (n >= 8) {
    const uint64_t a = Load<uint64_t>(s), b = Load<uint64_t>(s + n - 8);
    if (Rule::Any(Pair(a, b))) return false;
    std::memcpy(d, &a, sizeof a);
    std::memcpy(d + n - 8, &b, sizeof b);
    return true;
  }
  if (n >= 4) {
    const uint32_t a = Load<uint32_t>(s), b = Load<uint32_t>(s + n - 4);
    const uint64_t both = a | static_cast<uint64_t>(b) << 32;
    if (Rule::Any(Pair(both, both))) return false;
    std::memcpy(d, &a, sizeof a);
    std::memcpy(d + n - 4, &b, sizeof b);
    return true;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!Rule::Byte(static_cast<unsigned char>(s[i]))) return false;
    d[i] = s[i];
  }
  return true;
}

}  // namespace helmsor::plain
