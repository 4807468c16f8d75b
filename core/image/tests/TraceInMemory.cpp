// The global trace of this test binary goes to memory, so the tests leave no trace file behind.
#include <gtest/gtest.h>

#include "core/foundation/Tracer.h"
#include "core/foundation/testing/MemEnv.h"

namespace {

class CTraceInMemory : public ::testing::Environment {
 public:
  void SetUp() override { Tracer().SetEnv(&m_env); }
  void TearDown() override { Tracer().SetEnv(CEnv::Default()); }

 private:
  CMemEnv m_env;
};

const auto* g_pTraceInMemory = ::testing::AddGlobalTestEnvironment(new CTraceInMemory());

}  // namespace
