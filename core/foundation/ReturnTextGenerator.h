// Builds the texts the core hands out: plain texts (items concatenated) or one JSON object
// (items as name-value lines). A local object of one call; no locking.
//
// Two-pass use, so that one exact allocation suffices:
//   CReturnTextGenerator gen(true);
//   gen.AddTextSizeJson("Name", sName); gen.AddFolderSizeJson("Address"); ...   // size pass
//   gen.Alloc(0);
//   gen.AddTextJson("Name", sName); gen.AddFolderJson("Address"); ...           // same order
//   char* pResult = gen.sTexte();                                               // caller frees
// A third way of use grows the buffer with each AppendText / AppendTextFormat.
//
// JSON shape: "{\n", items separated by ",\n", "\n}". An item is "\"name\": value"; a folder
// (object or array) is "\"name\":\n{\n" ... "\n}" (no indentation). Text values are quoted
// and escaped: \b \f \n \r \t \" \\ \/ by name, every other control character as \u00XX;
// bytes from 0x80 up are copied.
//
// Every write is bounds-checked: a write that does not fit (a size pass that counted less
// than the write pass) is refused whole, traced at level 1 and reported by a false result;
// the text stays terminated and valid up to the refused item. Buffers handed out
// (sTexte, sTextOnly, sTextOnlyAnsi) come from malloc and belong to the caller, who
// releases them with free or ExternDataFree.
#pragma once

#include <cstdint>

#include "core/foundation/Rect.h"

class CReturnTextGenerator {
 public:
  explicit CReturnTextGenerator(bool bJson);
  ~CReturnTextGenerator();
  CReturnTextGenerator(const CReturnTextGenerator&) = delete;
  CReturnTextGenerator& operator=(const CReturnTextGenerator&) = delete;

  // Frees a buffer that was not handed out, empties the builder and sets the mode.
  void Reset(bool bJson);

  // Byte length of a text; 0 for null.
  static uint32_t GetBufferSize(const char* pText);
  // Escaped length of a text as a JSON string body (without the quotes).
  static uint32_t _TextLenJsonEscaped(const char* pText);

  // Size pass. Text mode: adds the text's byte length and returns its number of UTF-8
  // characters; JSON mode adds nothing and returns 0.
  uint32_t AddTextSize(const char* pText);
  // Size pass for one item. JSON mode: adds and returns the item's upper bound (name,
  // value, separator, quotes, colon and blank). Text mode: as AddTextSize unless bJsonOnly.
  uint32_t AddTextSizeJson(const char* pName, const char* pText, bool bJsonOnly = false, bool bRaw = false);
  // Size pass for a folder (JSON mode); returns the new total.
  uint32_t AddFolderSizeJson(const char* pName);

  // Allocates the buffer: n bytes, or the counted size when n is 0, plus room for the
  // terminator (and in JSON mode the braces; the opening one is written at once).
  // False when the allocation fails (nothing can be written then).
  bool Alloc(uint32_t n);

  // Writes one item. JSON mode: skipped when bSkipEmpty and the text is null or empty; raw
  // texts are written unquoted. Text mode: appends the text plainly unless bJsonOnly.
  // False when the item was refused for lack of room.
  bool AddTextJson(const char* pName, const char* pText, bool bSkipEmpty = false, bool bJsonOnly = false,
                   bool bRaw = false);
  bool AddIntJson(const char* pName, int nValue);
  // Two decimals with a decimal point; not-a-number and infinities are written as null.
  bool AddDoubleJson(const char* pName, double dValue);
  // The rectangle as the quoted text "left,top,right,bottom".
  bool AddRectJson(const char* pName, const CRect& rect);
  // Opens an object ('{') or array ('['), named or anonymous (pName null). Text mode: true.
  bool AddFolderJson(const char* pName, char chOpen = '{');
  bool CloseFolderJson(char chClose = '}');

  // Text mode: appends within the buffer (JSON mode does nothing).
  bool AddText(const char* pText);
  // Appends within the buffer in either mode.
  bool _AddText(const char* pText);
  // Writes the text quoted and escaped at the write position (JSON mode).
  bool _AddTextJsonEscaped(const char* pText);
  // Text mode: appends within the buffer, after one blank when nBlank is non-zero.
  bool ConcatText(const char* pText, uint16_t nBlank);

  // Growing use: enlarges the buffer by the text's length and appends it. False when the
  // allocation fails (the text so far stays).
  bool AppendText(const char* pText);
  bool AppendTextFormat(const char* pFormat, ...) __attribute__((format(printf, 2, 3)));

  // Bytes written so far.
  uint32_t GetSize() const;

  // Finishes (JSON mode: "\n}"), terminates and hands the buffer to the caller; null when
  // nothing was allocated.
  char* sTexte();
  // A new buffer holding just the text (after "{\n" in JSON mode); null for a null text.
  char* sTextOnly(const char* pText);
  // The same after converting the single-byte (cp1252) text to UTF-8.
  char* sTextOnlyAnsi(const char* pText);

 private:
  // Room left for content: the terminator, and in JSON mode the final "\n}", stay free.
  uint32_t nRoomLeft() const;
  bool Fits(uint32_t nLen, const char* pWhat);
  void PutBytes(const char* pData, uint32_t nLen);
  void PutEscaped(const char* pText);
  bool WriteSeparator();
  bool AddRawItem(const char* pName, const char* pValue, bool bQuoted);
  bool Grow(uint32_t nMore);
  // The buffer, now the caller's (null when none); the generator is left without one.
  char* TakeText();

  char* m_pStart = nullptr;
  char* m_pAkt = nullptr;
  uint32_t m_nLenBuffer = 0;
  bool m_bJson = false;
  bool m_bNeedSeparator = false;
};
