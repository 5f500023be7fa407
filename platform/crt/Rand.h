// The C runtime's pseudo-random sequence of the original platform, so that keys and filler are
// the very bytes the original program would draw at the same point of a run: state starts at 1,
// state = state x 214013 + 2531011 (mod 2^32), result = (state >> 16) & 0x7FFF. One generator
// for the whole process; nothing seeds it.
#pragma once

namespace crt {

int rand();

}  // namespace crt
