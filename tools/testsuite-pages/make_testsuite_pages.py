#!/usr/bin/python3
"""Renders the shared e-invoice test-suite cases as the import shows them and reads them back.

Each case (CII and UBL) goes through our own renderer with the shipped template into a PDF
(render-einvoice), is rasterised with pdftoppm at 300 dpi and read with Tesseract 5 (deu); the word
boxes of each page are written as a page text file (the format the page loader reads) to
core/analysis/tests/data/testsuite/<case>_<syntax>-<page>.dat. manifest.tsv beside them holds the
values the XML states (case, key, value per line): "item" (an item's total), "tax" (rate, net and
tax of one tax line, blank-separated), "noted-items" (how many items carry a note of their own, which
the import writes below the item across the page), "iban", "due", "date" (YYYY-MM-DD), "number", "reference"
and "seller". The tests read these files and never run Tesseract.

Remake them with (from the project folder, after building the target render-einvoice):
  /usr/bin/python3 tools/testsuite-pages/make_testsuite_pages.py build/bench/render-einvoice [case ...]
Needs the Debian packages in tools/debian-packages/testsuite-pages.txt.
"""
import glob
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "invoice-pages"))
from make_invoice_pages import page_text_file, recognise  # noqa: E402

SUITE = os.path.join(ROOT, "..", "shared", "data", "xrechnung-testsuite")
TEMPLATE = os.path.join(ROOT, "resources", "XRechnungTemplate.txt")
OUT = os.path.join(ROOT, "core", "analysis", "tests", "data", "testsuite")
DPI = 300
SYNTAX = {"uncefact": "cii", "ubl": "ubl"}


def local(tag):
    return tag.rsplit("}", 1)[-1]


def child(node, *path):
    """The first descendant along the local names of path, each a direct child of the last."""
    for name in path:
        node = next((c for c in node if local(c.tag) == name), None)
        if node is None:
            return None
    return node


def children(node, name):
    return [c for c in node if local(c.tag) == name]


def descendants(node, name):
    return [c for c in node.iter() if local(c.tag) == name]


def text(node):
    return None if node is None or node.text is None else node.text.strip()


def amount(value):
    return "%.2f" % float(value)


def cii_values(root):
    doc = child(root, "ExchangedDocument")
    trade = child(root, "SupplyChainTradeTransaction")
    settlement = child(trade, "ApplicableHeaderTradeSettlement")
    values = []
    lines = children(trade, "IncludedSupplyChainTradeLineItem")
    for line in lines:
        total = child(line, "SpecifiedLineTradeSettlement", "SpecifiedTradeSettlementLineMonetarySummation",
                      "LineTotalAmount")
        values.append(("item", amount(text(total))))
    noted = sum(1 for line in lines if child(line, "AssociatedDocumentLineDocument", "IncludedNote") is not None)
    if noted:
        values.append(("noted-items", str(noted)))
    for tax in children(settlement, "ApplicableTradeTax"):
        values.append(("tax", "%s %s %s" % (amount(text(child(tax, "RateApplicablePercent"))),
                                            amount(text(child(tax, "BasisAmount"))),
                                            amount(text(child(tax, "CalculatedAmount"))))))
    for means in children(settlement, "SpecifiedTradeSettlementPaymentMeans"):
        iban = text(child(means, "PayeePartyCreditorFinancialAccount", "IBANID"))
        if iban:
            values.append(("iban", iban))
    due = child(settlement, "SpecifiedTradeSettlementHeaderMonetarySummation", "DuePayableAmount")
    values.append(("due", amount(text(due))))
    date = text(child(doc, "IssueDateTime", "DateTimeString"))
    values.append(("date", "%s-%s-%s" % (date[0:4], date[4:6], date[6:8])))
    values.append(("number", text(child(doc, "ID"))))
    reference = text(child(settlement, "PaymentReference"))
    if reference:
        values.append(("reference", reference))
    seller = child(trade, "ApplicableHeaderTradeAgreement", "SellerTradeParty", "Name")
    values.append(("seller", text(seller)))
    return values


def ubl_values(root):
    values = []
    lines = children(root, "InvoiceLine")
    for line in lines:
        values.append(("item", amount(text(child(line, "LineExtensionAmount")))))
    noted = sum(1 for line in lines if child(line, "Note") is not None)
    if noted:
        values.append(("noted-items", str(noted)))
    for total in children(root, "TaxTotal"):
        for sub in children(total, "TaxSubtotal"):
            values.append(("tax", "%s %s %s" % (amount(text(child(sub, "TaxCategory", "Percent"))),
                                                amount(text(child(sub, "TaxableAmount"))),
                                                amount(text(child(sub, "TaxAmount"))))))
    for means in children(root, "PaymentMeans"):
        iban = text(child(means, "PayeeFinancialAccount", "ID"))
        if iban:
            values.append(("iban", iban))
    values.append(("due", amount(text(child(root, "LegalMonetaryTotal", "PayableAmount")))))
    values.append(("date", text(child(root, "IssueDate"))))
    values.append(("number", text(child(root, "ID"))))
    references = [text(child(m, "PaymentID")) for m in children(root, "PaymentMeans")]
    if any(references):
        values.append(("reference", next(r for r in references if r)))
    seller = child(root, "AccountingSupplierParty", "Party", "PartyLegalEntity", "RegistrationName")
    values.append(("seller", text(seller)))
    return values


def expected_values(path):
    root = ET.parse(path).getroot()
    return cii_values(root) if local(root.tag) == "CrossIndustryInvoice" else ubl_values(root)


def case_name(path):
    base = os.path.basename(path)[:-len(".xml")]
    number, syntax = base.split("-INVOICE_")
    return "%s_%s" % (number, SYNTAX[syntax])


def render_pages(renderer, xml, tmp, name):
    pdf = os.path.join(tmp, name + ".pdf")
    subprocess.run([renderer, TEMPLATE, xml, pdf], check=True)
    prefix = os.path.join(tmp, name)
    subprocess.run(["pdftoppm", "-r", str(DPI), "-png", pdf, prefix], check=True)
    return sorted(glob.glob(prefix + "-*.png"))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    renderer = os.path.abspath(sys.argv[1])
    wanted = set(sys.argv[2:])
    os.makedirs(OUT, exist_ok=True)
    manifest = os.path.join(OUT, "manifest.tsv")
    rows = {}
    if wanted and os.path.exists(manifest):
        with open(manifest, encoding="utf-8") as f:
            for line in f:
                case = line.split("\t", 1)[0]
                rows.setdefault(case, []).append(line)
    with tempfile.TemporaryDirectory() as tmp:
        for xml in sorted(glob.glob(os.path.join(SUITE, "*-INVOICE_*.xml"))):
            name = case_name(xml)
            if wanted and name not in wanted:
                continue
            for old in glob.glob(os.path.join(OUT, name + "-*.dat")):
                os.remove(old)
            pngs = render_pages(renderer, xml, tmp, name)
            for page, png in enumerate(pngs, 1):
                words = recognise(png)
                # A4 at 300 dpi, the size pdftoppm gives the template's pages.
                with open(os.path.join(OUT, "%s-%d.dat" % (name, page)), "wb") as f:
                    f.write(page_text_file(words, 2480, 3508))
                print(name, "page", page, len(words), "words")
            rows[name] = ["%s\t%s\t%s\n" % (name, key, value) for key, value in expected_values(xml)]
    with open(manifest, "w", encoding="utf-8") as f:
        for case in sorted(rows):
            f.writelines(rows[case])
    return 0


if __name__ == "__main__":
    sys.exit(main())
