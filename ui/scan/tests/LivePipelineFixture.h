// What the live-pipeline tests share: camera-like test images and a fixture on the real core (with the
// shipped edge model) behind a FaultingCore that also records trace lines, with the pipeline's
// module-wide values reset around each test.
#pragma once

#include <opencv2/core.hpp>

#include <QStringList>

#include <memory>
#include <mutex>

#include "platform/coreapi/FaultingCore.h"
#include "platform/testing/UiHarness.h"

namespace scan_test {

// A white sheet, turned by 3 degrees, with a few text lines, on a dark desk: width x height, BGRA.
cv::Mat pagePhoto(int width, int height);
// The desk alone.
cv::Mat emptyDesk(int width, int height);

// Records every trace line on its way to the real core.
class TraceRecordingCore : public FaultingCore {
 public:
  explicit TraceRecordingCore(CoreApi& inner) : FaultingCore(inner) {}
  void libWriteTrace(int level, const std::string& text) override;
  // The lines written so far that contain part.
  QStringList traces(const QString& part) const;

 private:
  mutable std::mutex m_mutex;
  QStringList m_traces;  // guarded by m_mutex
};

class LivePipelineTest : public UiHarness {
 public:
  void SetUp() override;
  void TearDown() override;

  FaultingCore& faulting() { return *m_faulting; }
  TraceRecordingCore& traceCore() { return *m_faulting; }
  CoreApi& realCore() { return *m_realCore; }

 private:
  CoreApi* m_realCore = nullptr;
  std::unique_ptr<TraceRecordingCore> m_faulting;
};

}  // namespace scan_test
