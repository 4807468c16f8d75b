// Keeps this binary's global trace in memory, so tests leave no trace file in the build folder.
#include <gtest/gtest.h>

#include "core/foundation/Tracer.h"
#include "core/foundation/testing/MemEnv.h"

namespace {

class CTraceToMemory : public ::testing::Environment {
 public:
  void SetUp() override { Tracer().SetEnv(&m_env); }
  void TearDown() override { Tracer().SetEnv(CEnv::Default()); }

 private:
  CMemEnv m_env;
};

const auto* g_pTraceToMemory = ::testing::AddGlobalTestEnvironment(new CTraceToMemory());

}  // namespace
