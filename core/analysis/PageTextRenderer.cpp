#include "core/analysis/PageTextRenderer.h"

#include "core/analysis/OCRPage.h"
#include "core/store/VolltextDB.h"

char* RenderPageText(const COCRTextePageBuilder& page, CErrorHandler& errors) {
    // A page of its own per call: renderings on several threads share nothing.
    COCRPage ocrPage;
    char* sText = ocrPage.BuildText(page, 0, 0);
    if (ocrPage.nLastError() != 0)
        errors.SetLastError(ocrPage);
    return sText;
}

void RegisterPageTextRenderer() { VolltextDB().SetPageTextRenderer(&RenderPageText); }
