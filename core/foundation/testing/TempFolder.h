// A fresh folder for the tests, fuzz targets and benchmarks that need the real file system,
// removed with everything in it when the object goes. Path() is empty when the folder could not
// be made. Header only: benchmarks and fuzz targets use it without linking the testing library.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class CTempFolder {
public:
    // The folder is "<temporary folder>/<szPrefix>-XXXXXX" (TMPDIR, else /tmp).
    explicit CTempFolder(const char* szPrefix) {
        std::error_code error;
        std::filesystem::path root = std::filesystem::temp_directory_path(error);
        if (error) root = "/tmp";
        std::string sTemplate = (root / (std::string(szPrefix) + "-XXXXXX")).string();
        if (mkdtemp(sTemplate.data()) != nullptr) m_sPath = sTemplate;
    }
    ~CTempFolder() {
        std::error_code error;
        if (!m_sPath.empty()) std::filesystem::remove_all(m_sPath, error);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_sPath; }

private:
    std::string m_sPath;
};
