// The services of the core's modules that the SDK object and the flat functions are built on.
// Compiling this file is the check: each member is named through a using-declaration (which
// accepts any of its overloads), each global service object and free function is linked by its
// address, each shared record by its size.
#include <gtest/gtest.h>

#include "core/analysis/AnalyzeResultScore.h"
#include "core/analysis/IBAN.h"
#include "core/foundation/BackgroundQueue.h"
#include "core/foundation/BackgroundScheduler.h"
#include "core/foundation/Checker.h"
#include "core/foundation/Crypto.h"
#include "core/foundation/DeviceConfig.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/ErrorHandler.h"
#include "core/foundation/IntQueue.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/image/ScannedPageContainer.h"
#include "core/pdf/ErechnungToPDF.h"
#include "core/pdf/eAPDFWriterText.h"
#include "core/pdf/eBonPDF.h"
#include "core/store/AdressRecords.h"
#include "core/store/AdressStamm.h"
#include "core/store/DynContentDB.h"
#include "core/store/MainDatabase.h"
#include "core/store/NotificationDB.h"
#include "core/store/ReturnDataRow.h"
#include "core/store/StatusData.h"
#include "core/store/VolltextDB.h"

#define VELUNORA_CONCAT_(a, b) a##b
#define VELUNORA_CONCAT(a, b) VELUNORA_CONCAT_(a, b)
// Declares a struct derived from Class, whose using-declaration must name a member that Class has
// and a derived class may reach, meaning public or protected. A missing, renamed or private
// member, or a Class marked final, stops the compile. The struct is never instantiated, so nothing
// runs. Its name carries the line, so two uses on one line would define the same struct twice in
// one namespace.
#define VELUNORA_OFFERS(Class, Member) \
  struct VELUNORA_CONCAT(Offers, __LINE__) : Class { using Class::Member; }

namespace foundation {
// Each check names one member. The namespace block only holds the generated struct names, so a
// class may be checked in more than one block: CMainDatabase is checked here and again under
// store.
VELUNORA_OFFERS(CBackgroundScheduler, Add);
VELUNORA_OFFERS(CBackgroundScheduler, LoadOrgFile);
VELUNORA_OFFERS(CBackgroundScheduler, QueueLen);
VELUNORA_OFFERS(CBackgroundScheduler, Shutdown);
VELUNORA_OFFERS(CBackgroundScheduler, Startup);
VELUNORA_OFFERS(CBackgroundScheduler, StartupOnDemand);
VELUNORA_OFFERS(CBackgroundScheduler, WaitToFinishedJob);
// Only the member's name is checked. Its parameters, return type and whether it is static are not,
// so a changed signature still compiles here; a caller elsewhere has to catch that.
VELUNORA_OFFERS(CChecker, CheckAll);
VELUNORA_OFFERS(CChecker, CheckAndCreateDirs);
VELUNORA_OFFERS(CChecker, CheckAndRepairSDRestore);
VELUNORA_OFFERS(CChecker, IsNewInstalled);
VELUNORA_OFFERS(CCrypto, CreateKeyFile);
VELUNORA_OFFERS(CCrypto, CreatePassword);
VELUNORA_OFFERS(CCrypto, EncryptString);
VELUNORA_OFFERS(CCrypto, GenHash);
VELUNORA_OFFERS(CCrypto, GetUser);
VELUNORA_OFFERS(CCrypto, InitKeyStorage);
VELUNORA_OFFERS(CCrypto, OpenKeyFile);
VELUNORA_OFFERS(CCrypto, OpenLocalKeyStorage);
VELUNORA_OFFERS(CCrypto, ValidPasswordSpecChar);
VELUNORA_OFFERS(CDeviceConfigStorage, GetCaptureTemplate);
VELUNORA_OFFERS(CDeviceConfigStorage, Init);
VELUNORA_OFFERS(CDeviceConfigStorage, InsertCaptureTemplate);
VELUNORA_OFFERS(CDeviceConfigStorage, IsNewInstalled);
VELUNORA_OFFERS(CDeviceConfigStorage, Read);
VELUNORA_OFFERS(CDeviceConfigStorage, ReadCloudConfig);
VELUNORA_OFFERS(CDeviceConfigStorage, ReadConfig);
VELUNORA_OFFERS(CDeviceConfigStorage, ReadShareSignature);
// A using-declaration accepts a data member as readily as a member function, so this check passes
// whether sBasePath is a field or a method.
VELUNORA_OFFERS(CDeviceConfigStorage, sBasePath);
VELUNORA_OFFERS(CDeviceConfigStorage, UpdateCaptureTemplate);
VELUNORA_OFFERS(CDeviceConfigStorage, WriteCloudConfig);
VELUNORA_OFFERS(CDeviceConfigStorage, WriteConfig);
VELUNORA_OFFERS(CDeviceConfigStorage, WriteShareSignature);
VELUNORA_OFFERS(CErrorHandler, ResetLastError);
VELUNORA_OFFERS(CErrorHandler, SetClassName);
VELUNORA_OFFERS(CErrorHandler, SetLastError);
// Lookup through Class::Member also finds members that the class inherits from its own bases, so a
// check passes even when the member is declared further up the hierarchy.
VELUNORA_OFFERS(CIntQueue, Add);
VELUNORA_OFFERS(CIntQueue, Clear);
VELUNORA_OFFERS(CIntQueue, IntInQueue);
VELUNORA_OFFERS(CIntQueue, PeakFirst);
VELUNORA_OFFERS(CIntQueue, RemoveFirst);
VELUNORA_OFFERS(CMainDatabase, SearchAutoFill);
VELUNORA_OFFERS(CMainDatabase, SearchAutoFillAbort);
// Naming the class twice denotes its constructors, which the struct then inherits. None of them is
// called, because the struct is never built.
VELUNORA_OFFERS(CQueueEntry, CQueueEntry);
VELUNORA_OFFERS(CReturnTextGenerator, sTextOnly);
VELUNORA_OFFERS(CSerializer, Abort);
VELUNORA_OFFERS(CTextResourcen, SetSprache);
VELUNORA_OFFERS(CTraceFile, OpenTrace);
VELUNORA_OFFERS(CTraceFile, Reset);
VELUNORA_OFFERS(CTraceFile, SetTraceFile);
VELUNORA_OFFERS(CTraceFile, SetTraceLevel);
VELUNORA_OFFERS(CTraceFile, Write);
VELUNORA_OFFERS(CTraceFile, WriteString);
}  // namespace foundation

namespace image {
VELUNORA_OFFERS(CImageManager, AktDocFormat);
VELUNORA_OFFERS(CImageManager, AktImageJPG);
VELUNORA_OFFERS(CImageManager, AktImageJPGSpecificPage);
VELUNORA_OFFERS(CImageManager, AktImageRGBAEx);
VELUNORA_OFFERS(CImageManager, AktImageRGBASize);
VELUNORA_OFFERS(CImageManager, AktImageYUV);
// The member must be spelled exactly as the class declares it, BackgroudDocLoaded included.
// Renaming it in CImageManager breaks this line until the name here follows.
VELUNORA_OFFERS(CImageManager, BackgroudDocLoaded);
VELUNORA_OFFERS(CImageManager, BuildDokument);
VELUNORA_OFFERS(CImageManager, CalcClipingAktImage);
VELUNORA_OFFERS(CImageManager, CancelCalcCliping);
VELUNORA_OFFERS(CImageManager, CancelColorEdit);
VELUNORA_OFFERS(CImageManager, CancelEditAktDoc);
VELUNORA_OFFERS(CImageManager, ChangeContBrightPara);
VELUNORA_OFFERS(CImageManager, Convert);
VELUNORA_OFFERS(CImageManager, CreateDir);
VELUNORA_OFFERS(CImageManager, Cut);
VELUNORA_OFFERS(CImageManager, DeleteDocument);
VELUNORA_OFFERS(CImageManager, EmptyTempDir);
VELUNORA_OFFERS(CImageManager, ExistsFileLocalDocument);
VELUNORA_OFFERS(CImageManager, FileExists);
VELUNORA_OFFERS(CImageManager, Free);
VELUNORA_OFFERS(CImageManager, FreeAllScannedPages);
VELUNORA_OFFERS(CImageManager, GetAktDokuPagePath);
VELUNORA_OFFERS(CImageManager, GetColorModeAktPage);
VELUNORA_OFFERS(CImageManager, GetFilterPreviewImage);
VELUNORA_OFFERS(CImageManager, GetSizeAktImage);
VELUNORA_OFFERS(CImageManager, GetStampEx);
VELUNORA_OFFERS(CImageManager, GetStampJPG);
VELUNORA_OFFERS(CImageManager, GetSubject);
VELUNORA_OFFERS(CImageManager, GotoPage);
VELUNORA_OFFERS(CImageManager, ImagePageJPG);
VELUNORA_OFFERS(CImageManager, Install);
VELUNORA_OFFERS(CImageManager, IsAktDocChanged);
VELUNORA_OFFERS(CImageManager, IsNewInstalled);
VELUNORA_OFFERS(CImageManager, LoadAktPageColorMode);
VELUNORA_OFFERS(CImageManager, LoadAndCalcCliping);
VELUNORA_OFFERS(CImageManager, LoadAndCalcClipingColor);
VELUNORA_OFFERS(CImageManager, LoadFileLocalDocument);
VELUNORA_OFFERS(CImageManager, LoadFromMemory);
VELUNORA_OFFERS(CImageManager, LoadMemoryDocument);
VELUNORA_OFFERS(CImageManager, LoadNativeDocFile);
VELUNORA_OFFERS(CImageManager, LoadOrg);
VELUNORA_OFFERS(CImageManager, LoadOrgJPEG);
VELUNORA_OFFERS(CImageManager, LoadOrgJPEGCamera);
VELUNORA_OFFERS(CImageManager, LoadOrgJPEGFile);
VELUNORA_OFFERS(CImageManager, LoadOrgJPEGFileSDK);
VELUNORA_OFFERS(CImageManager, LoadOrgJPEGSDK);
VELUNORA_OFFERS(CImageManager, LoadPreviewImage);
VELUNORA_OFFERS(CImageManager, LoadScannedImages);
VELUNORA_OFFERS(CImageManager, LoadYuv420888);
VELUNORA_OFFERS(CImageManager, MovePage);
// These names may be accessors or plain fields; either form satisfies the check, and neither is
// read.
VELUNORA_OFFERS(CImageManager, nAktAccessKey);
VELUNORA_OFFERS(CImageManager, nAktPage);
VELUNORA_OFFERS(CImageManager, nPages);
VELUNORA_OFFERS(CImageManager, nScannedPages);
VELUNORA_OFFERS(CImageManager, OCRReadAusschnitt);
VELUNORA_OFFERS(CImageManager, ReleasePreviewImage);
VELUNORA_OFFERS(CImageManager, RemovePage);
VELUNORA_OFFERS(CImageManager, ResetBuildUniqueFileName);
VELUNORA_OFFERS(CImageManager, RestoreFileLocalDocument);
VELUNORA_OFFERS(CImageManager, RestoreTexteDocFile);
VELUNORA_OFFERS(CImageManager, Rotate);
VELUNORA_OFFERS(CImageManager, ScannedImagePageJPG);
VELUNORA_OFFERS(CImageManager, ScannedPageGetCornerPoints);
VELUNORA_OFFERS(CImageManager, ScannedPageToJPG);
VELUNORA_OFFERS(CImageManager, SetAktImageModeToLoadOrg);
VELUNORA_OFFERS(CImageManager, SetAppPath);
VELUNORA_OFFERS(CImageManager, SetClipingModelPath);
VELUNORA_OFFERS(CImageManager, SetOCRFunctional);
VELUNORA_OFFERS(CImageManager, sFilenameOrgCutFile);
VELUNORA_OFFERS(CImageManager, Stamp);
VELUNORA_OFFERS(CImageManager, StartAufnahme);
VELUNORA_OFFERS(CImageManager, StartEditAktDoc);
VELUNORA_OFFERS(CImageManager, Status);
VELUNORA_OFFERS(CImageManager, sTempFilename);
VELUNORA_OFFERS(CImageManager, StoreAktToOrgCut);
VELUNORA_OFFERS(CImageManager, StoreFileLocalDocument);
VELUNORA_OFFERS(CImageManager, StoreToMemory);
VELUNORA_OFFERS(CImageManager, Version);
VELUNORA_OFFERS(CImageManager, WriteJPGs);
VELUNORA_OFFERS(CImageManager, WritePageStamp);
VELUNORA_OFFERS(CImageManager, WritePageStampSDK);
VELUNORA_OFFERS(CImageManager, WritePDF);
VELUNORA_OFFERS(CImageManager, WriteTextFile);
VELUNORA_OFFERS(CScannedPageContainer, ReadPage);
}  // namespace image

namespace pdf {
// Open is checked in two classes below. Each generated struct derives from only one class and has
// its own line-based name, so the two never clash.
VELUNORA_OFFERS(CeAPDFWriterText, ClosePDF);
VELUNORA_OFFERS(CeAPDFWriterText, Open);
VELUNORA_OFFERS(CeBonPDF, OptimizeAndStorePDF);
VELUNORA_OFFERS(CErechnungToPDF, Open);
VELUNORA_OFFERS(CErechnungToPDF, Parse);
}  // namespace pdf

namespace store {
VELUNORA_OFFERS(CAdressStamm, AddRow);
VELUNORA_OFFERS(CAdressStamm, Autofill);
VELUNORA_OFFERS(CAdressStamm, Delete);
VELUNORA_OFFERS(CAdressStamm, FetchNext);
VELUNORA_OFFERS(CAdressStamm, FetchNextAutoFill);
VELUNORA_OFFERS(CAdressStamm, Get);
VELUNORA_OFFERS(CAdressStamm, Search);
VELUNORA_OFFERS(CAdressStamm, Update);
VELUNORA_OFFERS(CDynContentDB, Create);
VELUNORA_OFFERS(CDynContentDB, Get);
VELUNORA_OFFERS(CDynContentDB, IsShown);
VELUNORA_OFFERS(CDynContentDB, Load);
VELUNORA_OFFERS(CDynContentDB, Save);
VELUNORA_OFFERS(CDynContentDB, SetBasePath);
VELUNORA_OFFERS(CDynContentDB, SetLastUpdate);
VELUNORA_OFFERS(CDynContentDB, UpdateOrInsert);
// The two search members checked under foundation belong to this same class; splitting its checks
// over two blocks does not change what compiles.
VELUNORA_OFFERS(CMainDatabase, AddDokuTyp);
VELUNORA_OFFERS(CMainDatabase, AddRow);
VELUNORA_OFFERS(CMainDatabase, AddTag);
VELUNORA_OFFERS(CMainDatabase, Create);
VELUNORA_OFFERS(CMainDatabase, DeleteRow);
VELUNORA_OFFERS(CMainDatabase, FetchNext);
VELUNORA_OFFERS(CMainDatabase, FulltextSearch);
VELUNORA_OFFERS(CMainDatabase, GetAnonymousIdent);
VELUNORA_OFFERS(CMainDatabase, GetCloudUpload);
VELUNORA_OFFERS(CMainDatabase, GetDocFilename);
VELUNORA_OFFERS(CMainDatabase, GetDocsPages);
VELUNORA_OFFERS(CMainDatabase, GetFullAccessKey);
VELUNORA_OFFERS(CMainDatabase, GetNextDocToLoad);
VELUNORA_OFFERS(CMainDatabase, GetRow);
VELUNORA_OFFERS(CMainDatabase, GetRowFullAccessKey);
VELUNORA_OFFERS(CMainDatabase, InQueueAdd);
VELUNORA_OFFERS(CMainDatabase, InQueueGet);
VELUNORA_OFFERS(CMainDatabase, InQueueOpen);
VELUNORA_OFFERS(CMainDatabase, InQueueRemove);
VELUNORA_OFFERS(CMainDatabase, InQueueSetRetry);
VELUNORA_OFFERS(CMainDatabase, Load);
VELUNORA_OFFERS(CMainDatabase, LockDB);
VELUNORA_OFFERS(CMainDatabase, NextDocToUpLoad);
VELUNORA_OFFERS(CMainDatabase, ReadDBStatistik);
VELUNORA_OFFERS(CMainDatabase, RemoveDokuTyp);
VELUNORA_OFFERS(CMainDatabase, RemoveTag);
VELUNORA_OFFERS(CMainDatabase, Search);
VELUNORA_OFFERS(CMainDatabase, SearchBezeichnung);
VELUNORA_OFFERS(CMainDatabase, SetBasePath);
VELUNORA_OFFERS(CMainDatabase, SetCloudUpload);
VELUNORA_OFFERS(CMainDatabase, sGetDokuTyp);
VELUNORA_OFFERS(CMainDatabase, sGetTag);
VELUNORA_OFFERS(CMainDatabase, Status);
VELUNORA_OFFERS(CMainDatabase, UnLockDB);
VELUNORA_OFFERS(CMainDatabase, UpdateDokuTyp);
VELUNORA_OFFERS(CMainDatabase, UpdateFlags);
VELUNORA_OFFERS(CMainDatabase, UpdateRow);
VELUNORA_OFFERS(CMainDatabase, UpdateTag);
VELUNORA_OFFERS(CNotificationDB, Create);
VELUNORA_OFFERS(CNotificationDB, DeleteNotification);
VELUNORA_OFFERS(CNotificationDB, FetchNotification);
VELUNORA_OFFERS(CNotificationDB, GetNotification);
VELUNORA_OFFERS(CNotificationDB, Load);
VELUNORA_OFFERS(CNotificationDB, SetBasePath);
VELUNORA_OFFERS(CNotificationDB, WriteNotification);
VELUNORA_OFFERS(CVolltextDB, AddAktDocument);
VELUNORA_OFFERS(CVolltextDB, AddWord);
VELUNORA_OFFERS(CVolltextDB, CloseDoc);
VELUNORA_OFFERS(CVolltextDB, Create);
VELUNORA_OFFERS(CVolltextDB, GetText);
VELUNORA_OFFERS(CVolltextDB, GetTextDocument);
VELUNORA_OFFERS(CVolltextDB, Load);
VELUNORA_OFFERS(CVolltextDB, OpenPage);
VELUNORA_OFFERS(CVolltextDB, ReReadOCR);
VELUNORA_OFFERS(CVolltextDB, Save);
VELUNORA_OFFERS(CVolltextDB, SetBasePath);
VELUNORA_OFFERS(CVolltextDB, WriteOCRFile);
}  // namespace store

namespace analysis {
VELUNORA_OFFERS(CIBAN, SetValue);
VELUNORA_OFFERS(CIBAN, IsValidFuzzy);
}  // namespace analysis

// The records the flat functions hand through unchanged, in the host's sizes.
static_assert(sizeof(ReturnDataRow) == 56);
// Each size is fixed in bytes. Adding, removing or retyping a field, or a change in padding or
// packing, changes sizeof and stops the compile at the record's line.
static_assert(sizeof(ReturnAdressRow) == 36);
static_assert(sizeof(ReturnAdressAutoFillRow) == 8);
static_assert(sizeof(StatusData) == 40);
static_assert(sizeof(CaptureTemplate) == 24);
static_assert(sizeof(DeviceConfig) == 64);
// These three get no fixed size. Applying sizeof to an incomplete type does not compile, so this
// only proves that each is fully defined through the included headers.
static_assert(sizeof(ReturnInQueueRow) > 0 && sizeof(ReturnNotification) > 0 && sizeof(ReturnDynContentItem) > 0);

// The real check happens at link time. Taking each name's address needs its definition, so an
// undefined service object or free function fails the link before the test can run.
TEST(CoreServicesTest, GlobalServicesAndFreeFunctionsLink) {
  // Every address is cast to const void* so that objects and functions fit in one array.
  const void* services[] = {
      reinterpret_cast<const void*>(&MainDatabase),       reinterpret_cast<const void*>(&VolltextDB),
      reinterpret_cast<const void*>(&NotificationDB),     reinterpret_cast<const void*>(&DynContentDB),
      reinterpret_cast<const void*>(&CryptoFactory),      reinterpret_cast<const void*>(&DeviceConfigStorage),
      reinterpret_cast<const void*>(&BackgroundScheduler), reinterpret_cast<const void*>(&Tracer),
      reinterpret_cast<const void*>(&TextResourcen),      reinterpret_cast<const void*>(&ImageManager),
      reinterpret_cast<const void*>(&ExternDataFree),     reinterpret_cast<const void*>(&CheckAnalyzeResultValid),
  };
  // In C++ the address of a function or object is never null, so these expectations always pass
  // once the test binary links.
  for (const void* p : services) EXPECT_NE(p, nullptr);
}
