// Bank master data for the tests: one bank, in the files' layouts, in a memory environment.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/analysis/BankenStamm.h"
#include "core/analysis/BankenStamm2.h"
#include "core/foundation/testing/MemEnv.h"

// Master data of one bank, COMMERZBANK with the code 37040044, in the files' layouts.
class CBankTables {
public:
    CBankTables() {
        Put("/data/Matcher.Dat", LE32(37040044) + "COBADEFFXXX");
        const std::string sName = "COMMERZBANK";
        Put("/data/Matcher3.Dat", LE32(1) + LE32(37040044) + LE32(0) + LE32(static_cast<uint32_t>(sName.size() + 1)) +
                                      sName + '\0' + std::string(12, '\0'));
    }
    CMemEnv env;
    CBankenStamm bics{&env, "/data/"};
    CBankenStamm2 banks{&env, "/data/"};

private:
    static std::string LE32(uint32_t n) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>(n >> (8 * i));
        return s;
    }
    void Put(const char* szPath, const std::string& sBytes) {
        std::unique_ptr<CEnvFile> pFile;
        ASSERT_EQ(env.OpenFile(szPath, CEnv::enOpenMode::eCreate, &pFile), kEnvOk);
        ASSERT_EQ(pFile->Append(std::span(reinterpret_cast<const uint8_t*>(sBytes.data()), sBytes.size())), kEnvOk);
    }
};
