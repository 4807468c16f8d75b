/*
 * Installs a global gtest environment that sends the tracer's writes to an in-memory file store
 * for the whole run and restores the default store afterwards; sTracedText reads the trace file
 * back.
 */
#include "core/detection/tests/TraceInMemory.h"

#include "core/foundation/Tracer.h"
#include "core/foundation/testing/MemEnv.h"

#include <gtest/gtest.h>

namespace
{
CMemEnv& TraceEnv()
{
    static CMemEnv* pEnv = new CMemEnv();
    return *pEnv;
}

class CTraceInMemory : public ::testing::Environment
{
public:
    void SetUp() override { Tracer().SetEnv(&TraceEnv()); }
    void TearDown() override { Tracer().SetEnv(CEnv::Default()); }
};

const auto* g_pTraceInMemory = ::testing::AddGlobalTestEnvironment(new CTraceInMemory());
} // namespace

std::string sTracedText()
{
    return TraceEnv().sFileContent(Tracer().sTraceFile());
}
