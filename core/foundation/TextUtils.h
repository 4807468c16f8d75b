// Free functions on NUL-terminated byte texts shared by the whole core: trimming and case, a bounded
// copy, UTF-8 character search and counting, case-insensitive comparison, a sleep and the buffers
// handed to the host. Reentrant; they touch only their arguments and the trace file.
//
// UTF-8 case rule: ASCII letters change case; C3 A0–BF is a lower-case Latin-1 letter whose upper form
// is C3 (xx - 0x20). Other sequences are stepped over whole (lead C1–DF: 2 bytes, E0–EF: 3, F0–FF: 4;
// a NUL inside ends the text); bytes 80–C0 outside a sequence are single bytes.
// Character-length rule (searching and counting): below 0x80 one byte; C0–CF two; E0–EF three; any
// other byte at or above 0x80 is no valid lead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Removes leading and trailing blanks (0x20 only) in place; null does nothing.
void Trim(char* szText);
// The text without any of its blanks (0x20 only); empty for null.
std::string sWithoutBlanks(const char* szText);
// Upper-cases in place by the case rule; null does nothing.
void ToUpper(char* szText);
// Copies at most nSize - 1 bytes, fills the rest of those bytes with NULs and always terminates;
// a null source (or nSize 0) leaves the target unchanged.
void strcpycut(char* szTarget, const char* szSource, size_t nSize);
// First occurrence in szText of the UTF-8 character at the start of szChar, with its byte length
// (1, 2 or 3) in *pnLength; null when absent or when szChar starts with no valid lead (traced).
const char* strChrUTF8(const char* szText, const char* szChar, int* pnLength);
// Start of the last character; null for a null or empty text; the text's start after an invalid lead.
const char* LastCharUTF8(const char* szText);
// Number of characters; an invalid lead counts as one; 0 for null.
uint32_t strlenUTF8(const char* szText);
// Case-insensitive ASCII comparison: negative, 0 or positive. Null sorts before any text.
int VelunoraStricmp(const char* szA, const char* szB);
// Equal ignoring ASCII case; two nulls are equal, one null is not.
bool VelunoraStringIsEqual(const char* szA, const char* szB);
// Whether pBuffer starts with szKey (upper case), the buffer in any case; false when the buffer holds
// fewer than nMinLength bytes.
bool VelunoraBufferStringIsEqualSecondIsUpper(const char* pBuffer, const char* szKey, uint32_t nMinLength);
// Byte length; 0 for null.
uint32_t VelunoraStrlen(const char* szText);
void VelunoraSleep(uint32_t nMillis);

// A buffer for the host (malloc); null (traced) for size 0 or when memory runs out.
void* ExternDataAlloc(size_t nSize);
// Frees a buffer the core handed to the host; null is only traced. C linkage: the flat interface
// exports it as it stands.
extern "C" void ExternDataFree(void* pData);
