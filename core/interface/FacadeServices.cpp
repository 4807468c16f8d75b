/*
 * Keeps one process-wide table per service, each allocated on first use and never freed. A setter
 * replaces the whole table by move. A getter returns a reference to the same slot, so a reference
 * taken earlier sees the entries of a later Set.
 */
#include "core/interface/FacadeServices.h"

#include <utility>

namespace {
SSchedulerService& SchedulerSlot() {
  static auto* p = new SSchedulerService();
  return *p;
}
SDocumentAnalyzerService& AnalyzerSlot() {
  static auto* p = new SDocumentAnalyzerService();
  return *p;
}
SPageTextService& PageTextSlot() {
  static auto* p = new SPageTextService();
  return *p;
}
}  // namespace

void SetSchedulerService(SSchedulerService service) { SchedulerSlot() = std::move(service); }
void SetDocumentAnalyzerService(SDocumentAnalyzerService service) { AnalyzerSlot() = std::move(service); }
void SetPageTextService(SPageTextService service) { PageTextSlot() = std::move(service); }
const SSchedulerService& SchedulerService() { return SchedulerSlot(); }
const SDocumentAnalyzerService& DocumentAnalyzerService() { return AnalyzerSlot(); }
const SPageTextService& PageTextService() { return PageTextSlot(); }
