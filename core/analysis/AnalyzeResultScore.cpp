#include "core/analysis/AnalyzeResultScore.h"

#include <strings.h>

#include <cstring>

#include "core/foundation/JsonBase.h"
#include "core/foundation/JsonItem.h"

namespace {

bool IsKey(const JsonItem& item, const char* pName)
{
    return item.nTyp() == JsonItem::eKey && strcasecmp(item.GetKey().c_str(), pName) == 0;
}

// The value of the object's own key of that name.
const JsonItem* KeyValue(const JsonItem* pObject, const char* pName)
{
    if (pObject == nullptr)
        return nullptr;
    for (const auto& pItem : pObject->Items())
        if (IsKey(*pItem, pName))
            return pItem->pValue();
    return nullptr;
}

// The value of the first key of that name in the object or the lists below it (depth first;
// objects held by keys are not entered, so an "IBAN" inside a "Bank" entry is not the list).
const JsonItem* NestedKeyValue(const JsonItem* pObject, const char* pName)
{
    JsonItem* pKey = pObject != nullptr ? const_cast<JsonItem*>(pObject)->Get(pName) : nullptr;
    return pKey != nullptr ? pKey->pValue() : nullptr;
}

size_t TextLength(const JsonItem* pValue)
{
    return pValue != nullptr && pValue->nTyp() == JsonItem::eValue ? pValue->GetKey().GetLength() : 0;
}

} // namespace

int CheckAnalyzeResultValid(const char* pJson)
{
    if (pJson == nullptr || *pJson == '\0')
        return -1;
    JsonBase reader;
    if (!reader.Read(pJson, false))
        return -2;
    const JsonItem* pRoot = reader.pRoot();
    if (pRoot == nullptr || pRoot->Items().empty())
        return -1;

    int nScore = 0;
    if (const JsonItem* pAddress = KeyValue(pRoot, "Address"))
    {
        const JsonItem* pAccounts = NestedKeyValue(pAddress, "IBAN");
        if (pAccounts == nullptr)
            pAccounts = NestedKeyValue(pAddress, "Bank");
        if (pAccounts != nullptr && pAccounts->nTyp() == JsonItem::eArray && !pAccounts->Items().empty())
            nScore += 1;
        // A customer number weighs as much as invoice number and reference together.
        if (TextLength(KeyValue(pAddress, "CustomerId")) >= 2)
            nScore += 48;
    }
    else if (const JsonItem* pAdresse = KeyValue(pRoot, "Adresse"))
    {
        // The master-data form: its "IBAN" is the bank-connection text, not a list.
        if (TextLength(KeyValue(pAdresse, "IBAN")) > 0)
            nScore += 1;
        if (TextLength(KeyValue(pAdresse, "CustomerId")) >= 2)
            nScore += 48;
    }
    if (TextLength(KeyValue(pRoot, "SEPACreditor")) >= 3)
        nScore += 4;
    if (TextLength(KeyValue(pRoot, "Date")) >= 7)
        nScore += 8;
    if (TextLength(KeyValue(pRoot, "InvoiceId")) >= 3)
        nScore += 16;
    if (TextLength(KeyValue(pRoot, "Reference")) >= 3)
        nScore += 32;
    const JsonItem* pAmount = KeyValue(pRoot, "Amount");
    if (TextLength(pAmount) >= 4 && std::strcmp(pAmount->GetKey().c_str(), "0.00") != 0)
        nScore += 2;
    return nScore;
}
