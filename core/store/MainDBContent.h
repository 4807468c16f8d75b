// SMainDBContent: everything of the main database that MainDB.dat carries, held together so
// that a load can fill a new content and take it over only when the whole file read.
#pragma once

#include <cstdint>
#include <vector>

#include "core/store/AdressStamm.h"
#include "core/store/DBHeader.h"
#include "core/store/History.h"
#include "core/store/InQueue.h"
#include "core/store/IntArrayList.h"
#include "core/store/MainData.h"
#include "core/store/TextList.h"
#include "core/store/UserDeviceList.h"

struct SMainDBContent {
    // The lists report index errors on pErrors (the database's error state).
    explicit SMainDBContent(CErrorHandler* pErrors)
        : subjects(pErrors), tags(pErrors), dokuTypes(pErrors), tagValues(pErrors) {
        adressStamm.SetErrorState(pErrors);
    }

    CDBHeader header;
    std::vector<CMainData> rows;
    CTextList subjects;
    CTextList tags;
    CTextList dokuTypes;
    CIntArrayList tagValues;
    CUserDeviceList users{CHistoryEntryData::User};
    CUserDeviceList devices{CHistoryEntryData::Device};
    CInQueue inQueue;
    CAdressStamm adressStamm;
};
