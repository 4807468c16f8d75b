// What a host implements to learn how a document scan ended. Called on the main thread, once per flow.
#pragma once

class ScanDelegate {
 public:
  virtual ~ScanDelegate() = default;
  // True: the pages are ready in the core. False: the flow was cancelled or did not start.
  virtual void didFinishScan(bool withResult) = 0;
};
