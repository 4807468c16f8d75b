// The product XML of the PDF files the core writes and reads back: the store gives the writer the
// document's and the user's own address, and the image engine opens a stored-document container for
// the analysis that reads the XML again.
#pragma once

// Registers both hooks; once per process is enough, again is harmless.
void RegisterProductXMLHooks();
