// A document stand-in for the address analysis tests: own address, address master hits and the
// recipient and sender it was handed, recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/analysis/AddressCollector.h"
#include "core/analysis/AnalyzerAddress.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/PLZStamm.h"
#include "core/foundation/testing/MemEnv.h"

class CFakeAddressCollector : public CAddressCollector {
public:
    std::string sOwnName1;           // an address with this first name line is the user's own
    std::string sMasterName1;        // an address with this first name line is in the master data
    int nMasterKey = 7;
    std::vector<CAnalyzerAddress> aEmpfaenger;
    std::vector<std::pair<CAnalyzerAddress, int>> aAbsender;
    std::string sEmpfaengerUpper;
    int nSearches = 0;

    bool IsOwnAddress(const CAnalyzerAddress& a) override { return !sOwnName1.empty() && sOwnName1 == a.sName1.c_str(); }
    int SearchAdresse(CAnalyzerAddress& a) override {
        ++nSearches;
        if (sMasterName1.empty() || sMasterName1 != a.sName1.c_str())
            return -1;
        a.nAdressKey = nMasterKey;
        a.nLevel = 1000;
        return nMasterKey;
    }
    void SetEmpfaenger(const CAnalyzerAddress& a) override {
        aEmpfaenger.push_back(a);
        sEmpfaengerUpper = a.sName1Upper.c_str();
    }
    void SetAbsender(const CAnalyzerAddress& a, int nPage) override { aAbsender.emplace_back(a, nPage); }
    bool IsEmpfaenger(const char* szTextUpper) override {
        const char* pEnd = nullptr;
        return !sEmpfaengerUpper.empty() && nFindFuzzyMatch(szTextUpper, sEmpfaengerUpper.c_str(), pEnd) > 90;
    }
};

// A postcode table with the given records (ascending postcodes), or an empty one.
class CTestPLZTable {
public:
    explicit CTestPLZTable(const std::vector<std::pair<uint32_t, std::string>>& aRecords = {}) {
        if (!aRecords.empty()) {
            std::string s, sBlock;
            Put(s, static_cast<uint32_t>(aRecords.size()));
            for (const auto& r : aRecords)
                Put(s, r.first);
            for (const auto& r : aRecords) {
                Put(s, static_cast<uint32_t>(sBlock.size()));
                sBlock += r.second + '\0';
            }
            Put(s, static_cast<uint32_t>(sBlock.size()));
            s += sBlock;
            std::unique_ptr<CEnvFile> pFile;
            m_env.OpenFile("/plz/Matcher2.Dat", CEnv::enOpenMode::eCreate, &pFile);
            EXPECT_EQ(pFile->Append(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size())), kEnvOk);
            EXPECT_EQ(pFile->Close(), kEnvOk);
        }
        m_pTable = std::make_unique<CPLZStamm>(&m_env, "/plz/");
    }
    CPLZStamm* get() { return m_pTable.get(); }

private:
    static void Put(std::string& s, uint32_t n) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>(n >> (8 * i));
    }
    CMemEnv m_env;
    std::unique_ptr<CPLZStamm> m_pTable;
};
