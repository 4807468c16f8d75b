// Memory for large pictures (a decoded photo or page). A fresh buffer of tens of megabytes is backed
// by the kernel one 4 KiB page at a time on first touch; on a virtual machine each such fault is
// costly, and for a 12-megapixel colour photo the faults took most of its decoding (measured: 170 to
// 300 ms of processor time against 35 ms for the same decode into memory backed by huge pages).
// Buffers of kLargeImageBytes and more are therefore mapped on their own and, on Linux, advised as
// transparent huge pages (nothing changes where the kernel has them switched off); smaller ones come
// from OpenCV's usual allocator. A Mat whose `allocator` is set to it allocates its data here whenever
// it is created or re-created. Never destroyed; any thread.
#pragma once

#include <cstddef>

#include <opencv2/core.hpp>

inline constexpr size_t kLargeImageBytes = size_t{8} << 20;

cv::MatAllocator& LargeImageAllocator();
