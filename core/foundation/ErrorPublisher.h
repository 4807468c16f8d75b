// Where every publishing CErrorHandler copies its last error: the main database's error fields, which
// the flat interface reads as the core's most recent error. The store registers its main database at
// start-up (SetErrorPublisher); until then a default object keeps the published error. Thread-safe:
// any thread may publish, and a reader always sees a code together with its own text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class CErrorPublisher {
 public:
  virtual ~CErrorPublisher() = default;

  // Stores code and text (cut at 511 bytes) as the published error, in one step.
  virtual void PublishError(uint32_t nCode, const char* szText) = 0;
  // Copies the published text into szOut (always terminated) and returns its code.
  virtual uint32_t ReadPublishedError(char* szOut, size_t nOutSize) = 0;
  // The data folder that error texts of codes 1, 4 and 22 hide behind "..."; empty hides nothing.
  virtual std::string sBasePath() = 0;
};

// Holds the published error until the store's main database takes over.
class CDefaultErrorPublisher final : public CErrorPublisher {
 public:
  void PublishError(uint32_t nCode, const char* szText) override;
  uint32_t ReadPublishedError(char* szOut, size_t nOutSize) override;
  std::string sBasePath() override;
  void SetBasePath(const char* szPath);

 private:
  std::mutex m_mutex;  // guards the three fields below
  uint32_t m_nCode = 0;
  char m_sText[512] = {};
  std::string m_sBasePath;
};

// The registered publisher, or the default one (built on first use, never destroyed).
CErrorPublisher& ErrorPublisher();
CDefaultErrorPublisher& DefaultErrorPublisher();
// Registers the store's publisher (it must live until the process ends); null restores the default.
void SetErrorPublisher(CErrorPublisher* pPublisher);
