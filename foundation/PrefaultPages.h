#pragma once
// Fresh memory costs a page fault at the first touch of each page, taken one at a time by the
// thread that touches it. A large block about to be written whole has its pages taken up front
// instead, in parts on the pool's free workers.
#include <cstdint>

namespace AppCore
{

// Makes the pages wholly inside [p, p + bytes) present and writable, keeping their contents. Only
// a speed-up: a kernel without the request leaves them to the faults.
void PrefaultPages(void* p, uint64_t bytes);

}  // namespace AppCore
