// CNullPageCollector: a page collector that keeps nothing, for running a page's analysis where
// no document takes its values (benchmarks, fuzz targets). The tax check accepts dCheckedRate;
// 0 rejects every tax.
#pragma once

#include <string>

#include "core/analysis/PageCollector.h"

// Every setter drops its input and every query answers false or empty, except nOptionen and
// bCheckSteuer, which answer from the constructor's values.
class CNullPageCollector : public CPageCollector {
public:
    explicit CNullPageCollector(double dRate = 0.0, unsigned nOptions = 0) : dCheckedRate(dRate), nOptions(nOptions) {}

    void SetBetraegeV2(CLogger&, CBetraegeBlock*, const char*) override {}
    void SetBetraege(CLogger&, double, double, double, bool, int) override {}
    // Only dRate is written, and only on success: CNullPageCollector(19.0) passes each check with
    // rate 19, leaving the other outputs as the caller had them.
    bool bCheckSteuer(CLogger&, double& dRate, double&, double&, double, double, double) override {
        if (dCheckedRate == 0)
            return false;
        dRate = dCheckedRate;
        return true;
    }
    bool IsBetraegeComplete() const override { return false; }
    bool IsBetraegeFinal() const override { return false; }
    bool IsGutschrift() const override { return false; }
    void SetGutschrift() override {}
    void SetRechnDatum(int, CLogger&, CNumBlock*) override {}
    void SetRechnNr(int, CLogger&, CNumBlock*) override {}
    void SetKundenNr(int, CLogger&, CNumBlock*) override {}
    void SetTelefonNr(int, CLogger&, CNumBlock*) override {}
    void SetVerwendungszweck(int, CLogger&, CNumBlock*, const char*) override {}
    unsigned nOptionen() const override { return nOptions; }
    std::string sAbsenderOrt() const override { return std::string(); }
    bool HasAbsenderName() const override { return false; }
    bool IsKnownOrt(const char*) const override { return false; }

    // Both fields are public, so a caller can change the accepted rate or the options after
    // construction.
    double dCheckedRate;
    unsigned nOptions;
};
