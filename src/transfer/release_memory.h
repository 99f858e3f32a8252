#pragma once

namespace zv::transfer {

/// Hands memory the allocator holds free back to the system (the receive server calls it when
/// its last connection has ended after a large request, so a wave of large messages leaves
/// nothing behind).
void ReleaseFreeMemory();

}  // namespace zv::transfer
