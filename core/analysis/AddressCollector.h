// CAddressCollector: what the address reading of a page asks of the document it belongs to and
// hands to it: the user's own address, the address master data, the recipient and the sender.
// The document collector implements it; the address reading only calls it.
#pragma once

class CAnalyzerAddress;

class CAddressCollector {
public:
    virtual ~CAddressCollector() = default;

    // Whether the address is the user's own (never to be taken for the sender).
    virtual bool IsOwnAddress(const CAnalyzerAddress& address) = 0;
    // Matches the address against the address master data; a hit sets nAdressKey and may raise
    // nLevel. The key or -1.
    virtual int SearchAdresse(CAnalyzerAddress& address) = 0;
    virtual void SetEmpfaenger(const CAnalyzerAddress& address) = 0;
    virtual void SetAbsender(const CAnalyzerAddress& address, int nPage) = 0;
    // Whether the upper-case text names the document's recipient.
    virtual bool IsEmpfaenger(const char* szTextUpper) = 0;
};
