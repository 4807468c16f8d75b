// Connects the full-text object's page-text rendering to the page analysis's text builder, which
// lies above the store. Called once at start-up by whoever starts the core, before any page text
// is requested; any thread.
#pragma once

class CErrorHandler;
class COCRTextePageBuilder;

// The page's words as reading-order text (COCRPage::BuildText on a page of its own, page size
// unknown): malloc'ed, the caller frees it; null only when memory runs out, with the error copied
// into errors.
char* RenderPageText(const COCRTextePageBuilder& page, CErrorHandler& errors);
// Registers RenderPageText with the global full-text object.
void RegisterPageTextRenderer();
