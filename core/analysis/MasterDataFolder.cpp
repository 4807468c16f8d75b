/*
 * An atomic pointer holds the registered function, so registering and reading need no lock; with
 * none registered the folder is empty.
 */
#include "core/analysis/MasterDataFolder.h"

#include <atomic>

namespace {

std::atomic<MasterDataFolderFunction> g_pfnFolder{nullptr};

}  // namespace

void SetMasterDataFolderFunction(MasterDataFolderFunction pfnFolder) { g_pfnFolder.store(pfnFolder); }

std::string sMasterDataFolder() {
    const MasterDataFolderFunction pfnFolder = g_pfnFolder.load();
    return pfnFolder ? pfnFolder() : std::string();
}
