// Reader of JSON texts into a tree of JsonItem, with lookups by key name ignoring case.
// The analysis uses it to read back payment results that CReturnTextGenerator wrote.
// A reader and its tree belong to one call; no locking.
//
// Numbers, true, false and null are kept as plain texts. String escapes are decoded
// (\" \\ \/ \b \f \n \r \t and \uXXXX as UTF-8). Nesting is bounded by kMaxDepth.
// Damaged input keeps what was read before the fault in the tree, traces the fault at
// level 3 and makes Read return false.
#pragma once

#include <cstdint>
#include <memory>

#include "core/foundation/String.h"

class JsonItem;

class JsonBase {
 public:
  enum TookenTyp {
    eUnknown = 0,  // string without closing quote, or another fault
    eObjectOpen = 1,
    eObjectClose = 2,
    eArrayOpen = 3,
    eArrayClose = 4,
    eColon = 5,
    eComma = 6,
    eValueEnd = 7,  // not a token: the end type while reading the value of a key
    eValue = 8,     // string or bare value; its text is in sTooken()
    eLineEnd = 9,
    eEnd = 10,
  };

  // Deepest nesting of objects and arrays that Read accepts.
  static constexpr int kMaxDepth = 64;

  JsonBase();
  ~JsonBase();
  JsonBase(const JsonBase&) = delete;
  JsonBase& operator=(const JsonBase&) = delete;

  // Copies the text and reads it into a new tree (the flag is copied to every item).
  // True when the whole text was read as JSON; false for a null or empty text, a text
  // that is not well-formed or nests deeper than kMaxDepth. The part read before a
  // fault stays reachable through pRoot().
  bool Read(const char* pText, bool bFlag);

  // The root item, owned by the reader; null before Read.
  JsonItem* pRoot() const { return m_pRoot.get(); }

  // Tokenizer, used by JsonItem::Read.
  TookenTyp ReadNextTooken();
  // Next token other than a line end.
  TookenTyp ReadNextTookenSkipLineEnds();
  const CString& sTooken() const { return m_sTooken; }
  TookenTyp LastTooken() const { return m_LastTooken; }
  void PushPosition() { m_nSavedPos = m_nPos; }
  void PopPosition() { m_nPos = m_nSavedPos; }

  // Nesting guard of JsonItem::Read: false (and the rest of the input is skipped) when
  // one more level would pass kMaxDepth.
  bool EnterNesting();
  void LeaveNesting() { m_nNesting--; }
  // Records that the input is not well-formed.
  void MarkMalformed() { m_bMalformed = true; }

  // Decodes the string body of nLen bytes at pSource into sTarget.
  static void CopyEscaped(CString& sTarget, const char* pSource, int32_t nLen);

 private:
  TookenTyp ReadString();
  TookenTyp ReadBareValue();

  CString m_sTooken;
  CString m_sText;
  int32_t m_nPos = 0;
  int32_t m_nLen = 0;
  int32_t m_nEbene = 0;
  int32_t m_nSavedPos = 0;
  std::unique_ptr<JsonItem> m_pRoot;
  int32_t m_nNesting = 0;
  bool m_bMalformed = false;
  bool m_bAbort = false;
  TookenTyp m_LastTooken = eEnd;
};
