// The e-invoice test-suite pages (tools/testsuite-pages): their folder, their page files and the
// values manifest.tsv states for each case.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline const std::string kTestSuiteFolder = std::string(VELUNORA_TEST_SOURCE_DIR) + "/data/testsuite/";

// Key and value of one manifest line.
using TestSuiteValue = std::pair<std::string, std::string>;

// manifest.tsv: case, key, value per line; each case's values in the file's order.
inline std::map<std::string, std::vector<TestSuiteValue>> ReadTestSuiteManifest() {
    std::map<std::string, std::vector<TestSuiteValue>> cases;
    std::ifstream in(kTestSuiteFolder + "manifest.tsv");
    std::string sLine;
    while (std::getline(in, sLine)) {
        std::istringstream fields(sLine);
        std::string sCase, sKey, sValue;
        std::getline(fields, sCase, '\t');
        std::getline(fields, sKey, '\t');
        std::getline(fields, sValue);
        cases[sCase].emplace_back(sKey, sValue);
    }
    return cases;
}

// Page files are numbered from 1: "<case>-<page>.dat".
inline std::string TestSuitePagePath(const std::string& sFolder, const std::string& sCase, int nPage) {
    return sFolder + sCase + "-" + std::to_string(nPage) + ".dat";
}

inline int TestSuitePageCount(const std::string& sFolder, const std::string& sCase) {
    int n = 0;
    while (std::filesystem::exists(TestSuitePagePath(sFolder, sCase, n + 1))) ++n;
    return n;
}
