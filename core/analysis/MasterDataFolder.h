// The folder the bank and postcode tables are read from: the SDK data folder, ending in a slash,
// empty before initialisation. The core facade registers its data-path function here at start-up
// (the analysis cannot link the facade); until then the folder is empty and every table lookup
// answers "not found". Any thread may call these.
#pragma once

#include <string>

using MasterDataFolderFunction = std::string (*)();

// Registers the function that gives the data folder; null unregisters it.
void SetMasterDataFolderFunction(MasterDataFolderFunction pfnFolder);
// The registered function's folder, or "" when none is registered.
std::string sMasterDataFolder();
