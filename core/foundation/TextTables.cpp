// The four text tables. Ids 0 to 5 are cp1252 bytes, the rest UTF-8; non-ASCII bytes are written as
// escapes so the binary holds exactly these bytes whatever the source encoding.
#include "core/foundation/TextResourcen.h"

// German, the table a new CTextResourcen starts with and the one SetSprache picks for codes
// beginning with DE in any case; sTextBaseGerman always reads it, and IsGerman compares the
// current pointer with it. Literals such as "Gro\xDF""buchstaben" are split because a hex escape
// takes every following hex digit, so \xDFb in one literal would be a single escape too large for
// a char. The array has eTextCount slots, so a new id needs an entry in all four tables; otherwise
// the missing tail is null pointers that sTextBase hands out.
const char* const sTexte_DE[CTextResourcen::eTextCount] = {
    "Das Passwort enth\xE4lt ung\xFCltige Zeichen. \nZul\xE4ssig sind Gro\xDF""buchstaben, Kleinbuchstaben, Zahlen und folgende Sonderzeichen:\n\n%s\n\nUmlaute d\xFCrfen nicht enthalten sein.",  // 0
    "Das Passwort muss mindestens %d Zeichen enthalten.",  // 1
    "Das Passwort muss mindestens %d Sonderzeichen enthalten.",  // 2
    "Das Passwort muss mindestens %d Zahl enthalten.",  // 3
    "Das Passwort muss mindestens %d Gro\xDF""buchstaben enthalten.",  // 4
    "Das Passwort muss mindestens %d Kleinbuchstaben enthalten.",  // 5
    "Mit Velunora erstellt https://download.velunora.com/DownloadApp?src=%s",  // 6
    "Brief/Korrespondenz",  // 7
    "Gehaltsabrechnung",  // 8
    "Kontoauszug",  // 9
    "Lieferschein",  // 10
    "Rechnung",  // 11
    "Vertrag",  // 12
    "Zertifikat/Zeugnis",  // 13
    "Sonstiges",  // 14
    "Velunora Dokument",  // 15
    "KNr",  // 16
    "RNr",  // 17
    "RechnNr",  // 18
    "vom",  // 19
    "h\xC3\xB6her",  // 20
    "niedriger",  // 21
    "Betrag identisch mit ",  // 22
    "Alter Betrag: %s.",  // 23
    "Betrag ist um %.1f%% %s als ",  // 24
    "Dokument bereits vorhanden? Betrag und Datum identisch mit ",  // 25
    "Abgelegt am %s.",  // 26
    "Letzter Beleg: ",  // 27
    "Bezeichnung:",  // 28
    "Schlagwort:",  // 29
    "Adresse:",  // 30
    "Ort:",  // 31
    "Version",  // 32
    "Datum",  // 33
    "Dokumententyp",  // 34
    "Bezeichnung",  // 35
    "Partner",  // 36
    "Schlagw\xC3\xB6rter",  // 37
    "Steuer",  // 38
    "Betrag",  // 39
    "Mit Velunora erstellt",  // 40
    "",  // 41: no text
    "",  // 42: no text
    "Steuerrelevant",  // 43
    "Dokumentendatum",  // 44
    "Adresse",  // 45
    "DokumentTyp",  // 46
};

const char* const sTexte_EN[CTextResourcen::eTextCount] = {
    "The password contains invalid characters.\nAllowed are uppercase & lowercase letters, numbers and the following special characters:\n\n%s",  // 0
    "The password must contain at least %d characters.",  // 1
    "The password must contain at least %d special characters.",  // 2
    "The password must contain at least %d numbers.",  // 3
    "The password must contain at least %d uppercase letters.",  // 4
    "The password must contain at least %d lowercase letters.",  // 5
    "Created with Velunora https://download.velunora.com/DownloadApp?src=%s",  // 6
    "Letter/Correspondence",  // 7
    "Payroll",  // 8
    "Bank statement",  // 9
    "Delivery note",  // 10
    "Invoice",  // 11
    "Contract",  // 12
    "Certificate/Testimony",  // 13
    "Other",  // 14
    "Velunora document",  // 15
    "CNo",  // 16
    "INo",  // 17
    "Invoice No",  // 18
    "from",  // 19
    "higher",  // 20
    "lower",  // 21
    "amount same as ",  // 22
    "Previous amount: %s.",  // 23
    "amount is %.1f%% %s than ",  // 24
    "Duplicate? Amount and date same as ",  // 25
    "Archived on %s.",  // 26
    "Last document: ",  // 27
    "title:",  // 28
    "tag:",  // 29
    "address:",  // 30
    "place:",  // 31
    "Version",  // 32
    "Date",  // 33
    "Document type",  // 34
    "Description",  // 35
    "Partner",  // 36
    "Tags",  // 37
    "Tax",  // 38
    "Amount",  // 39
    "Created with Velunora",  // 40
    "",  // 41: no text
    "",  // 42: no text
    "Tax-relevant",  // 43
    "DocumentDate",  // 44
    "Address",  // 45
    "DocumentType",  // 46
};

// Brazilian Portuguese, picked only when the whole stored code equals pt-BR without regard to
// ASCII case, so "PT-br" matches while "pt" and "pt-PT" fall to English. A longer code such as
// "pt-BR-x" is first cut to five characters and still matches. Ids 0 to 5 hold single cp1252 bytes
// above 0x7F, while later ids write each such character as a two-byte UTF-8 escape pair, as at id
// 7.
const char* const sTexte_PT_BR[CTextResourcen::eTextCount] = {
    "A senha cont\xE9m caracteres inv\xE1lidos.\nS\xE3o letras mai\xFAsculas, letras min\xFAsculas, n\xFAmeros e os seguintes caracteres especiais:\n\n%s",  // 0
    "A senha deve conter pelo menos %d caracteres.",  // 1
    "A senha deve conter pelo menos %d caracteres especiais.",  // 2
    "A senha deve conter pelo menos %d n\xFAmero.",  // 3
    "A senha deve conter pelo menos %d letras mai\xFAsculas.",  // 4
    "A senha deve conter pelo menos %d letras min\xFAsculas.",  // 5
    "Criado com Velunora https://download.velunora.com/DownloadApp?src=%s",  // 6
    "Carta/Correspond\xC3\xAAncia",  // 7
    "Folha de pagamento",  // 8
    "Extrato de conta",  // 9
    "Nota de entrega",  // 10
    "Fatura",  // 11
    "Contrato",  // 12
    "Certificado/Diploma",  // 13
    "Outro",  // 14
    "Velunora documento",  // 15
    "N.Cliente",  // 16
    "N.Fatura",  // 17
    "N.Fatura",  // 18
    "de",  // 19
    "higher",  // 20
    "lower",  // 21
    "amount same as ",  // 22
    "Previous amount: %s.",  // 23
    "amount is %.1f%% %s than ",  // 24
    "Duplicate? Amount and date same as ",  // 25
    "Archived on %s.",  // 26
    "Last document: ",  // 27
    "t\xC3\xADtulo:",  // 28
    "etiquetas:",  // 29
    "endere\xC3\xA7os:",  // 30
    "lugar:",  // 31
    "Vers\xC3\xA3o",  // 32
    "Encontro",  // 33
    "Tipo de documento",  // 34
    "Descri\xC3\xA7\xC3\xA3o",  // 35
    "Parceiro",  // 36
    "Tags",  // 37
    "Imposto",  // 38
    "Total",  // 39
    "Created with Velunora",  // 40
    "",  // 41: no text
    "",  // 42: no text
    "Tax-relevant",  // 43
    "DocumentDate",  // 44
    "Address",  // 45
    "DocumentType",  // 46
};

// Spanish, picked when the first two characters are ES in any case, so "es-MX" is cut to "es" and
// selects it. Ids 22, 24, 25 and 27 end with a blank, so text appended after them stays separated.
// As in the German table, "contrase\xF1""a" is split because a is a hex digit and would otherwise
// join the escape.
const char* const sTexte_ES[CTextResourcen::eTextCount] = {
    "La contrase\xF1""a contiene caracteres no v\xE1lidos.\nSe permiten letras may\xFAsculas, min\xFAsculas, n\xFAmeros y los siguientes caracteres especiales:\n\n%s",  // 0
    "La contrase\xF1""a debe contener al menos %d caracteres.",  // 1
    "La contrase\xF1""a debe contener al menos %d car\xE1""cter especial.",  // 2
    "La contrase\xF1""a debe contener al menos %d n\xFAmero.",  // 3
    "La contrase\xF1""a debe contener al menos %d letra may\xFAscula.",  // 4
    "La contrase\xF1""a debe contener al menos %d letra min\xFAscula.",  // 5
    "Creado con Velunora https://download.velunora.com/DownloadApp?src=%s",  // 6
    "Carta/Correspondencia",  // 7
    "N\xC3\xB3mina de sueldos",  // 8
    "Estado de cuenta",  // 9
    "Nota de entrega",  // 10
    "Factura",  // 11
    "Contrato",  // 12
    "Certificado/Diploma",  // 13
    "Otro",  // 14
    "Velunora documento",  // 15
    "N.Cliente",  // 16
    "N.Factura",  // 17
    "N.Factura",  // 18
    "de",  // 19
    "higher",  // 20
    "lower",  // 21
    "amount same as ",  // 22
    "Previous amount: %s.",  // 23
    "amount is %.1f%% %s than ",  // 24
    "Duplicate? Amount and date same as ",  // 25
    "Archived on %s.",  // 26
    "Last document: ",  // 27
    "t\xC3\xADtulo:",  // 28
    "etiquetas:",  // 29
    "direcciones:",  // 30
    "colocar:",  // 31
    "Versi\xC3\xB3n",  // 32
    "Fecha",  // 33
    "Tipo de Documento",  // 34
    "Descripci\xC3\xB3n",  // 35
    "Pareja",  // 36
    "Marbete",  // 37
    "Impuesto",  // 38
    "Total",  // 39
    "Creado con Velunora",  // 40
    "",  // 41: no text
    "",  // 42: no text
    "Tax-relevant",  // 43
    "DocumentDate",  // 44
    "Address",  // 45
    "DocumentType",  // 46
};

