// How a scan screen opened by the edit screen reports back: a retaken page replaced the current one, or
// pages were added. Both calls come on the main thread right after the scan screen started popping
// itself.
#pragma once

class InternalScanPageDelegate {
 public:
  virtual ~InternalScanPageDelegate() = default;

  // The current page of the core's page stack was replaced by a new photo: reload it.
  virtual void didRescanPage() = 0;
  // Photos or picked images were added (picked ones wait in LivePipeline::pendingPickerResults).
  virtual void didAddPage() = 0;
};
