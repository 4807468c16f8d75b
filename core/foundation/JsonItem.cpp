/*
 * Builds a tree of JsonItem nodes from JsonBase's token stream and then finds names in it. Read
 * calls ReadMember, which makes a token into a value or a key and then reads the key's value item.
 * For an object or array it calls ReadFolder, which reads the members one ReadMember call at a
 * time. Syntax errors go to the reader's MarkMalformed and reading continues. False only means
 * that the enclosing folder or the input has ended. Get, GetValue and GetValueString search the
 * finished tree by name, ignoring case.
 */
#include "core/foundation/JsonItem.h"

#include "core/foundation/TextUtils.h"

JsonItem::JsonItem(int32_t nEbene, bool bFlag) : m_nEbene(nEbene), m_bFlag(bFlag) {}

JsonItem::~JsonItem() = default;

void JsonItem::FreeItems() { m_Items.clear(); }

bool JsonItem::Read(JsonBase& reader, JsonBase::TookenTyp end) { return ReadMember(reader, end, false); }

bool JsonItem::ReadMember(JsonBase& reader, JsonBase::TookenTyp end, bool bAfterMember) {
  JsonBase::TookenTyp typ = reader.ReadNextTookenSkipLineEnds();
  // Members after the first must start with a comma. For {"a":1,"b":2}, the first call reads "a"
  // without a comma and the second needs the comma before "b". The third call reads the closing
  // brace, which is the end token, so it returns false without a mark.
  if (bAfterMember && typ != JsonBase::eComma && typ != end) reader.MarkMalformed();
  if (typ == JsonBase::eComma) {
    if (!bAfterMember) reader.MarkMalformed();
    typ = reader.ReadNextTookenSkipLineEnds();
  }
  switch (typ) {
    case JsonBase::eObjectOpen:
      return ReadFolder(reader, eObject, JsonBase::eObjectClose);
    case JsonBase::eArrayOpen:
      return ReadFolder(reader, eArray, JsonBase::eArrayClose);
    case JsonBase::eValue:
      break;
    default:
      // End of the input, a closer (the enclosing folder ends) or a stray token.
      return false;
  }

  CString sTooken = reader.sTooken();
  if (end == JsonBase::eValueEnd) {
    m_nTyp = eValue;
    m_sText = sTooken;
    return true;
  }
  // The position is saved so that the token read next can be given back. Only the comma and end
  // cases rewind; a colon is consumed.
  reader.PushPosition();
  JsonBase::TookenTyp next = reader.ReadNextTookenSkipLineEnds();
  if (next == JsonBase::eColon) {
    m_nTyp = eKey;
    m_sText = sTooken;
    m_pValue = std::make_unique<JsonItem>(m_nEbene, m_bFlag);
    // A missing value, such as a closer or the end of input after the colon, is marked malformed,
    // but the key is still kept.
    if (!m_pValue->Read(reader, JsonBase::eValueEnd)) reader.MarkMalformed();
    return true;
  }
  if (next == JsonBase::eComma || next == end) {
    m_nTyp = eValue;
    m_sText = sTooken;
    // The comma belongs to the next member, the end token to the caller.
    reader.PopPosition();
    return true;
  }
  reader.MarkMalformed();
  return true;
}

bool JsonItem::ReadFolder(JsonBase& reader, enTyp typ, JsonBase::TookenTyp close) {
  m_nTyp = typ;
  FreeItems();
  if (!reader.EnterNesting()) return false;
  for (;;) {
    auto pChild = std::make_unique<JsonItem>(m_nEbene + 1, m_bFlag);
    if (!pChild->ReadMember(reader, close, !m_Items.empty())) break;
    // Objects hold keys, arrays hold values and folders.
    if ((typ == eObject) != (pChild->m_nTyp == eKey)) reader.MarkMalformed();
    m_Items.push_back(std::move(pChild));
  }
  // The loop stops on any token that ends a member. Anything other than this folder's own closer,
  // such as "]" inside an object or the end of input, marks the folder malformed.
  if (reader.LastTooken() != close) reader.MarkMalformed();
  reader.LeaveNesting();
  return true;
}

bool JsonItem::IsNamed(const char* pName) const {
  return pName != nullptr && VelunoraStringIsEqual(m_sText.c_str(), pName);
}

const char* JsonItem::sValueText() const {
  return m_pValue && m_pValue->m_nTyp == eValue ? m_pValue->m_sText.c_str() : nullptr;
}

JsonItem* JsonItem::Get(const char* pName) {
  if (IsNamed(pName)) return this;
  for (auto& pChild : m_Items) {
    if (JsonItem* pFound = pChild->Get(pName)) return pFound;
  }
  return nullptr;
}

JsonItem* JsonItem::GetValue(const char* pName, bool) {
  if (IsNamed(pName)) return m_pValue.get();
  for (auto& pChild : m_Items) {
    if (JsonItem* pFound = pChild->Get(pName)) return pFound->m_pValue.get();
  }
  return nullptr;
}

CString JsonItem::GetValueString(const char* pName, bool bDeep, bool) {
  // A null or empty name asks for this item's own text, and only a value item returns it.
  bool bNoName = pName == nullptr || *pName == 0;
  if (bNoName && m_nTyp == eValue) return m_sText;
  if (IsNamed(pName) && sValueText()) return CString(sValueText());
  if (m_Items.empty() || bNoName) return CString("");
  if (bDeep) {
    for (auto& pChild : m_Items) {
      if (pChild->IsNamed(pName)) {
        if (pChild->sValueText()) return CString(pChild->sValueText());
        continue;
      }
      CString sFound = pChild->GetValueString(pName, true);
      if (sFound.GetLength() > 0) return sFound;
    }
    return CString("");
  }
  const auto* pCandidates = &m_Items;
  // A root that holds a single object is looked through. For a tree of {"id":"7"}, a flat lookup
  // of "id" reaches the key and returns "7".
  if (m_Items.size() == 1 && m_Items[0]->m_nTyp == eObject) pCandidates = &m_Items[0]->m_Items;
  for (auto& pChild : *pCandidates) {
    if (pChild->IsNamed(pName) && pChild->sValueText()) return CString(pChild->sValueText());
  }
  return CString("");
}
