/*
 * Checks CTextResourcen, which picks one text table by language code and looks texts up by id. A
 * new object is German, SetSprache switches tables, ids without text give empty strings, and sText
 * fills printf-style arguments into the current language's text. The raw tables keep the bytes
 * they were written with, and TextResourcen() hands out one shared object.
 */
#include "core/foundation/TextResourcen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using T = CTextResourcen;

TEST(CTextResourcenTest, StartsInGerman) {
  CTextResourcen texts;
  EXPECT_STREQ(texts.sTextBase(T::eTextDocTypeInvoice), "Rechnung");
  EXPECT_TRUE(texts.IsGerman());
}

TEST(CTextResourcenTest, ChoosesTheLanguageFromTheCode) {
  struct {
    const char* szCode;
    const char* szInvoice;
    bool bGerman;
  } cases[] = {
      {"pt-br", "Fatura", false}, {"PT-BR", "Fatura", false}, {"PT-PT", "Invoice", false}, {"pt", "Invoice", false},
      {"de", "Rechnung", true},   {"de-AT", "Rechnung", true}, {"es-MX", "Factura", false}, {"en", "Invoice", false},
      {"fr", "Invoice", false},   {"", "Invoice", false},      {nullptr, "Invoice", false}, {"pt-BRX", "Fatura", false},  // kept to 5 characters
  };
  // The cases show the rule: a code starting with pt-br in any case gives the Brazilian table, and
  // other pt codes fall back to English. Codes starting with de give German and es Spanish;
  // anything else, empty and null included, gives English.
  CTextResourcen texts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szCode ? c.szCode : "(null)");
    // SetSprache returns true even when it falls back to English, so its result does not tell
    // whether the code was known.
    EXPECT_TRUE(texts.SetSprache(c.szCode));
    EXPECT_STREQ(texts.sTextBase(T::eTextDocTypeInvoice), c.szInvoice);
    EXPECT_EQ(texts.IsGerman(), c.bGerman);
    // sTextBaseGerman reads the German table whatever language is set.
    EXPECT_STREQ(texts.sTextBaseGerman(T::eTextAmount), "Betrag");
  }
}

TEST(CTextResourcenTest, IdsWithoutTextGiveEmptyText) {
  CTextResourcen texts;
  for (uint32_t nId : {41u, 42u, 47u, 1000u}) {
    // EXPECT_STREQ fails on a null pointer, so this also shows that ids without text give an empty
    // string, not null.
    EXPECT_STREQ(texts.sTextBase(static_cast<T::enText>(nId)), "") << nId;
    EXPECT_STREQ(texts.sText(static_cast<T::enText>(nId), 1).c_str(), "") << nId;
  }
}

TEST(CTextResourcenTest, FormatsTheCurrentLanguagesText) {
  CTextResourcen texts;
  texts.SetSprache("en");
  EXPECT_STREQ(texts.sText(T::eTextPasswordMinLength, 8).c_str(), "The password must contain at least 8 characters.");
  texts.SetSprache("es");
  EXPECT_STREQ(texts.sText(T::eTextShareSignature, "ios").c_str(),
               "Creado con Velunora https://download.velunora.com/DownloadApp?src=ios");
}

TEST(CTextResourcenTest, KeepsTheBytesOfEachEncoding) {
  // Password texts are cp1252, the others UTF-8.
  EXPECT_EQ(std::string(sTexte_DE[T::eTextPasswordInvalidChars]).substr(0, 24), "Das Passwort enth\xE4lt ung");
  EXPECT_STREQ(sTexte_PT_BR[T::eTextPasswordMinLower], "A senha deve conter pelo menos %d letras min\xFAsculas.");
  EXPECT_STREQ(sTexte_DE[T::eTextHigher], "h\xC3\xB6her");
  EXPECT_STREQ(sTexte_ES[T::eTextDocTypePayroll], "N\xC3\xB3mina de sueldos");
  for (const auto* table : {sTexte_DE, sTexte_EN, sTexte_PT_BR, sTexte_ES}) {
    for (T::enText nId : {T::eTextAmountSameAs, T::eTextAmountDiffersBy, T::eTextDuplicateAmountAndDate,
                          T::eTextLastDocument}) {
      std::string s = table[nId];
      ASSERT_FALSE(s.empty());
      EXPECT_EQ(s.back(), ' ') << s;
    }
  }
}

TEST(CTextResourcenTest, GlobalTableIsShared) {
  EXPECT_EQ(&TextResourcen(), &TextResourcen());
}

}  // namespace
