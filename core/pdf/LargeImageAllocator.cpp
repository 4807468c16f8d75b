#include "core/pdf/LargeImageAllocator.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t kHugePageBytes = size_t{2} << 20;

size_t RoundedToHugePages(size_t nBytes) { return (nBytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }

// A mapping one huge page longer than asked, so that the data can start on a huge-page boundary
// (the kernel backs only aligned 2 MiB stretches with huge pages). The mapping's start is kept in the
// record's handle for the unmap.
class CLargeImageAllocator : public cv::MatAllocator {
 public:
  cv::UMatData* allocate(int nDims, const int* pSizes, int nType, void* pData, size_t* pStep, cv::AccessFlag flags,
                         cv::UMatUsageFlags usage) const override {
    // Data of the caller's keeps its own steps.
    if (pData) return cv::Mat::getStdAllocator()->allocate(nDims, pSizes, nType, pData, pStep, flags, usage);
    size_t nTotal = CV_ELEM_SIZE(nType);
    for (int i = nDims - 1; i >= 0; --i) {
      if (pStep) pStep[i] = nTotal;
      nTotal *= static_cast<size_t>(pSizes[i]);
    }
    const size_t nMapped = RoundedToHugePages(nTotal) + kHugePageBytes;
    void* pMapped = nTotal < kLargeImageBytes
                        ? MAP_FAILED
                        : mmap(nullptr, nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Small buffers, and a mapping refused, take OpenCV's usual road (which reports a lack of memory its way).
    if (pMapped == MAP_FAILED)
      return cv::Mat::getStdAllocator()->allocate(nDims, pSizes, nType, nullptr, pStep, flags, usage);
    auto* pStart = reinterpret_cast<uchar*>(RoundedToHugePages(reinterpret_cast<uintptr_t>(pMapped)));
#ifdef MADV_HUGEPAGE
    madvise(pStart, RoundedToHugePages(nTotal), MADV_HUGEPAGE);  // advice only: a refusal changes nothing
#endif
    auto* pRecord = new cv::UMatData(this);
    pRecord->data = pRecord->origdata = pStart;
    pRecord->size = nTotal;
    pRecord->handle = pMapped;
    return pRecord;
  }

  bool allocate(cv::UMatData* pRecord, cv::AccessFlag, cv::UMatUsageFlags) const override { return pRecord != nullptr; }

  void deallocate(cv::UMatData* pRecord) const override {
    if (pRecord == nullptr) return;
    CV_Assert(pRecord->urefcount == 0 && pRecord->refcount == 0);
    munmap(pRecord->handle, RoundedToHugePages(pRecord->size) + kHugePageBytes);
    delete pRecord;
  }
};

}  // namespace

cv::MatAllocator& LargeImageAllocator() {
  static CLargeImageAllocator* pAllocator = new CLargeImageAllocator();  // never destroyed: Mats may outlive statics
  return *pAllocator;
}
