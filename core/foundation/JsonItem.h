// One node of the tree that JsonBase reads: an object, an array, a key (with its value item)
// or a value. Owned by its parent (the root by the JsonBase); not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/foundation/JsonBase.h"
#include "core/foundation/String.h"

class JsonItem {
 public:
  enum enTyp { eNothing = 0, eObject = 1, eArray = 2, eKey = 3, eValue = 4 };

  JsonItem(int32_t nEbene, bool bFlag);
  ~JsonItem();
  JsonItem(const JsonItem&) = delete;
  JsonItem& operator=(const JsonItem&) = delete;

  // Reads this item from the reader's token stream up to the end type; false when the
  // next token ends the enclosing object or array (or the input).
  bool Read(JsonBase& reader, JsonBase::TookenTyp end);

  // The first item, this one or one below it through the children lists (depth first,
  // input order; the value items of keys are not entered), whose text equals the name
  // ignoring ASCII case; null when absent. Owned by the tree.
  JsonItem* Get(const char* pName);
  // Copy of the key's name or the value's text.
  CString GetKey() const { return m_sText; }
  // The value item of this item when its text is the name, else that of the first item
  // that Get finds among the children; null when absent. Owned by the tree.
  JsonItem* GetValue(const char* pName, bool bFlag = false);
  // Text of the value of the key with that name: deep searches the children lists of
  // nested items (not objects held by keys); otherwise only the direct children (or the
  // children of a single child object). Empty when absent or not a plain value.
  CString GetValueString(const char* pName, bool bDeep = false, bool bFlag = false);
  // Releases all children.
  void FreeItems();

  int32_t nTyp() const { return m_nTyp; }
  int32_t nEbene() const { return m_nEbene; }
  const std::vector<std::unique_ptr<JsonItem>>& Items() const { return m_Items; }
  JsonItem* pValue() const { return m_pValue.get(); }

 private:
  // Read of one member of a folder; after the first member a comma must come first.
  bool ReadMember(JsonBase& reader, JsonBase::TookenTyp end, bool bAfterMember);
  bool ReadFolder(JsonBase& reader, enTyp typ, JsonBase::TookenTyp close);
  bool IsNamed(const char* pName) const;
  const char* sValueText() const;

  std::vector<std::unique_ptr<JsonItem>> m_Items;
  int32_t m_nTyp = eNothing;
  int32_t m_nEbene = 0;
  CString m_sText;
  std::unique_ptr<JsonItem> m_pValue;
  bool m_bFlag = false;
};
