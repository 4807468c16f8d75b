// CPageCollector: what one page's analysis hands to the document it belongs to and asks of it.
// The document collector implements it; the page analysis only calls it. Amounts of the chains
// (SetBetraegeV2) are in currency units, those of the older search (SetBetraege) in cents; every
// setter gets the page number, the page's log and the block the value came from.
#pragma once

#include <string>

#include "core/analysis/NumBlock.h"

class CLogger;

class CPageCollector {
public:
    virtual ~CPageCollector() = default;

    virtual void SetBetraegeV2(CLogger& log, CBetraegeBlock* pResult, const char* szCurrency) = 0;
    // Gross, net and tax in cents.
    virtual void SetBetraege(CLogger& log, double dBrutto, double dNetto, double dSteuer, bool bNettoLabel,
                             int nPage) = 0;
    // Tax plausibility: may set the rate and narrow the tolerance bounds (cents).
    virtual bool bCheckSteuer(CLogger& log, double& dRate, double& dUpper, double& dLower, double dBrutto,
                              double dSteuer, double dNetto) = 0;
    virtual bool IsBetraegeComplete() const = 0;
    // A result of level 80 or more was accepted: the amounts are no longer read.
    virtual bool IsBetraegeFinal() const = 0;

    virtual bool IsGutschrift() const = 0;
    virtual void SetGutschrift() = 0;

    virtual void SetRechnDatum(int nPage, CLogger& log, CNumBlock* pBlock) = 0;
    virtual void SetRechnNr(int nPage, CLogger& log, CNumBlock* pBlock) = 0;
    virtual void SetKundenNr(int nPage, CLogger& log, CNumBlock* pBlock) = 0;
    virtual void SetTelefonNr(int nPage, CLogger& log, CNumBlock* pBlock) = 0;
    virtual void SetVerwendungszweck(int nPage, CLogger& log, CNumBlock* pBlock, const char* szText) = 0;

    // Option bits of the analysis (payment details: 1 and 8).
    virtual unsigned nOptionen() const = 0;
    // Town of the sender chosen so far (upper case); empty when none.
    virtual std::string sAbsenderOrt() const = 0;
    // The chosen sender has a first name line.
    virtual bool HasAbsenderName() const = 0;
    // Whether the text names a known town.
    virtual bool IsKnownOrt(const char* szText) const = 0;
};
