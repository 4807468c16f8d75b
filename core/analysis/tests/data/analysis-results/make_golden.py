#!/usr/bin/python3
"""Writes the expected analysis results of the scripted invoice page of DocumentResultGoldenTest,
from the payment JSON layout and the host's record layouts, without the library's code.
Run from this folder: /usr/bin/python3 make_golden.py"""
import struct

OWN = "DE89370400440532013000"
SENDER = {"Name1": "Muster Bau GmbH", "Zipcode": "50667", "City": "K\u00f6ln.", "Street": "Domstra\u00dfe 1"}
PHONE, CUSTOMER, INVOICE = "0221/123456", "4711", "R-1"
ACCOUNTS = [("NL91ABNA0417164300", "ABNANL2A"), ("AT611904300234573201", "")]  # own IBAN and repeat left out
CREDITOR = 'Muster "Bau"\x01 GmbH'
REFERENCE = "KNr:4711 RNr:R-1 vom 31.01.2024"
MASTER = ["Muster Bau", "GmbH", "", "D", "50667", "K\u00f6ln", "Domstr. 1", "info@muster.example"]
MASTER_NAMES = ["Name1", "Name2", "Name3", "Country", "Zipcode", "City", "Street", "EMail", "Phone", "CustomerId",
                "IBAN", "Website"]


def esc(text):
    out = []
    for ch in text:
        named = {"\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r", "\t": "\\t", '"': '\\"', "\\": "\\\\", "/": "\\/"}
        if ch in named:
            out.append(named[ch])
        elif ord(ch) < 0x20:
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def item(key, value, raw=False):
    return '"%s": %s' % (key, value if raw else '"%s"' % esc(value))


def obj(key, items):
    return '"%s":\n{\n%s\n}' % (key, ",\n".join(items))


def bank(options):
    if options & 1:
        return "[" + ",\n".join('{"BIC": "%s",\n"IBAN": "%s"}' % (esc(b), esc(i)) for i, b in ACCOUNTS) + "]"
    return "[" + ", ".join('"%s"' % esc(i) for i, _ in ACCOUNTS) + "]"


def payment_json(options, address):
    items = [address, item("Date", "2024-01-31"), item("Amount", "119.00")]
    if options & 4:
        items.append(item("Currency", "EUR"))
    items += [item("InvoiceId", INVOICE), item("Reference", REFERENCE)]
    if options & 2:
        items.append(item("PaymentState", "Paid"))
    if options & 8:
        items.append(item("SEPACreditor", CREDITOR))
    return "{\n" + ",\n".join(items) + "\n}"


def document_address(options):
    return obj("Address", [item("Name1", SENDER["Name1"]), item("Name2", ""), item("Name3", ""),
                           item("Zipcode", SENDER["Zipcode"]), item("City", SENDER["City"]),
                           item("Street", SENDER["Street"]), item("Phone", PHONE), item("CustomerId", CUSTOMER),
                           item("Bank" if options & 1 else "IBAN", bank(options), raw=True)])


def master_address(texts):
    return obj("Adresse", [item(k, v) for k, v in zip(MASTER_NAMES, texts)])


def write(name, text):
    with open(name, "wb") as f:
        f.write(text.encode("utf-8"))


for options in (0, 1, 2, 4, 8, 15):
    write("json_options_%d.json" % options, payment_json(options, document_address(options)))
# The master row holds bank, customer and phone: written as it stands.
write("json_master.json", payment_json(0, master_address(MASTER + [PHONE, CUSTOMER, "NL91 ABNA 0417 1643 00", ""])))
# The row lacks customer and phone number: both come from the document.
write("json_completed.json", payment_json(0, master_address(MASTER + [PHONE, CUSTOMER, "NL91ABNA0417164300", ""])))

# Record mode with a title suggestion: the block's texts and the three records.
TITLE, MESSAGE, TAGS = "Rechnung Muster", "Gleicher Betrag wie im Vormonat", "Bau"
ibans = ";".join(i for i, _ in ACCOUNTS)
address_texts = [SENDER["Name1"], "", "", "", SENDER["Zipcode"], SENDER["City"], SENDER["Street"], "", PHONE, CUSTOMER,
                 ibans, ""]
partner = SENDER["Name1"]
block = address_texts + [partner, TITLE, TAGS, INVOICE, REFERENCE, partner, MESSAGE]
row = struct.pack("<IIIIH6xqIHHHHIH6x", 0, 0, 0xFFFFFFFF, 20240131, 5, 11900, 0, len(TITLE), len(partner), 0,
                  len(TAGS), 0, 0)
adresse = struct.pack("<iHHI12H", -1, 0, 0, 0, *[len(t) for t in address_texts])
data = struct.pack("<3QHHHHHHhhhHii4x", 0, 0, 0, len(INVOICE), len(REFERENCE), len(partner), len(MESSAGE), 1, 1,
                   4, 1, 1, 4, 16, 1)
assert (len(row), len(adresse), len(data)) == (56, 36, 56)
with open("records_document.bin", "wb") as f:
    f.write(row + adresse + data + "".join(block).encode("utf-8") + b"\0")
