"""The contents of one evaluation invoice: seller, buyer, items, totals, bank accounts, notes and the
layout choices, drawn from the invoice's own seeded generator, with the printed truth of every field.

Layout features are spread over the set by the invoice number so that every one of them occurs
several times; the rest is drawn at random."""
import datetime
import random

MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
          "November", "Dezember"]
SURNAMES = ["Müller", "Schäfer", "Köhler", "Weiß", "Böhm", "Günther", "Jäger", "Krüger", "Schröder", "Fröhlich",
            "Hübner", "Brückner", "Meißner", "Wölfle", "Schmidt", "Becker", "Hoffmann", "Lehmann", "Bäumer", "Groß"]
GIVEN = ["Jürgen", "Sabine", "Thomas", "Anja", "Björn", "Käthe", "Stefan", "Jörg", "Renate", "Uwe", "Dörte", "Lukas"]
TRADES = ["Haustechnik", "Elektrotechnik", "Gartenbau", "Malerbetrieb", "Dachdeckerei", "Sanitär und Heizung",
          "Druckerei", "Tischlerei", "IT-Service", "Umzüge", "Gebäudereinigung", "Fahrradhandel", "Autoservice",
          "Bürobedarf", "Schlüsseldienst", "Kältetechnik"]
FORMS = ["GmbH", "GmbH & Co. KG", "KG", "e.K.", "OHG", "AG", "UG (haftungsbeschränkt)"]
STREETS = ["Hauptstraße 12", "Lindenweg 5", "Am Mühlbach 3a", "Goethestraße 41", "Bahnhofstr. 7", "Schloßallee 18",
           "Industriestraße 22", "Königsplatz 2", "Gartenstraße 9b", "Überseering 30", "Zur Mühle 1",
           "Kirchgasse 6", "Rosenstraße 14", "Am Anger 8", "Friedrich-Ebert-Str. 112", "Wiesenweg 27"]
ITEMS = ["Wartung Heizungsanlage", "Montage Waschtisch", "Anfahrtspauschale", "Arbeitszeit Geselle (Std.)",
         "Material Kleinteile", "Visitenkarten 500 Stück", "Beratung (Std.)", "Fensterreinigung",
         "Software-Lizenz 12 Monate", "Entsorgungspauschale", "Reinigung Treppenhaus", "Austausch Thermostat",
         "Dichtungssatz", "Kabelkanal 2 m", "Fahrradschloss", "Büroklammern (100 St.)", "Kopierpapier A4 Karton",
         "Prüfung E-Check", "Rasenmähen Fläche", "Heckenschnitt", "Gerüststellung", "Dachrinne reinigen",
         "Umzugskartons", "Transporter mit Fahrer (Std.)", "Türschloss öffnen", "Klimagerät Wartung"]
PAID_NOTES = [["Betrag dankend erhalten."],
              ["Bezahlt per PayPal am {paid_date}.", "Bitte nicht überweisen."],
              ["Der Rechnungsbetrag wird per SEPA-Lastschrift von Ihrem Konto", "{masked} eingezogen. Bitte nicht überweisen."],
              ["Zahlung erfolgt per Kreditkarte.", "Der Betrag ist bereits beglichen."]]
LAYOUT = {
    "letterhead": ["left", "centre", "logo", "right", "banner", "logo-left", "owner"],
    "info": ["columns", "grid", "inline", "labelled"],
    "table": ["ruled", "shaded", "boxed", "striped", "wide"],
    "bank": ["footer", "box", "text", "sidebar", "running", "footer-line", "bank-table"],
}
FONT_COUNT = 8  # the font families of make_invoice_set.py
# Print sizes (a factor on every size and leading) and page grounds.
SCALES = [1.0, 1.0, 0.88, 0.8]
GROUNDS = ["white", "white", "white", "tinted", "boxes"]
CUSTOMER_LABELS = ["Kundennummer", "Kunden-Nr.", "Kd.-Nr.", "Kundennr.", "Ihre Kundennummer", "Kunden-Nummer",
                   "Mieternummer", "Vertragskonto"]
REFERENCE_LABELS = ["Verwendungszweck", "Zahlungsreferenz", "Referenz", "Bitte bei Zahlung angeben"]
# Forms the held-out part adds, so that its score also says how rules chosen on the development part
# carry over to wordings they were not chosen on.
HELDOUT_CUSTOMER_LABELS = ["Kd.Nr.", "Kunden Nr.", "Ihre Kunden-Nr."]
HELDOUT_REFERENCE_LABELS = ["Zahlungsgrund", "Betreff der Zahlung"]


def read_banks(path):
    """Main records with a BIC of the bank code file: (code, name, postcode, town, BIC)."""
    banks = []
    with open(path, "rb") as f:
        for line in f:
            if len(line) < 150 or line[8:9] != b"1":
                continue
            bic = line[139:150].decode("ascii").strip()
            if not bic:
                continue
            # "Greifswald, Hansestadt": an address names the town alone.
            town = line[72:107].decode("latin-1").split(",")[0].strip()
            banks.append({"code": line[0:8].decode("ascii"), "name": line[9:67].decode("latin-1").strip(),
                          "zip": line[67:72].decode("ascii"), "town": town,
                          "bic": bic})
    return banks


def iban_of(code, account):
    bban = code + account
    check = 98 - int(bban + "131400") % 97
    return "DE%02d%s" % (check, bban)


def grouped(iban):
    return " ".join(iban[i:i + 4] for i in range(0, len(iban), 4))


def euro(value, thousands=True):
    cents = int(round(value * 100))
    whole, frac = divmod(abs(cents), 100)
    digits = "{:,}".format(whole).replace(",", ".") if thousands else str(whole)
    return ("-" if cents < 0 else "") + "%s,%02d" % (digits, frac)


def date_text(d, style):
    y, m, day = d
    if style == "long":
        return "%d. %s %d" % (day, MONTHS[m - 1], y)
    if style == "short":
        return "%02d.%02d.%02d" % (day, m, y % 100)
    return "%02d.%02d.%d" % (day, m, y)


def shift(d, days):
    moved = datetime.date(*d) + datetime.timedelta(days=days)
    return (moved.year, moved.month, moved.day)


def invoice_number(rnd, year):
    forms = ["RE-%d-%04d" % (year, rnd.randint(1, 9999)), "%d-%05d" % (year, rnd.randint(1, 99999)),
             "R%02d/%04d" % (year % 100, rnd.randint(1, 9999)), "%d" % rnd.randint(10000, 999999),
             "INV-%02d-%04d" % (year % 100, rnd.randint(1, 9999)), "F%d%05d" % (year, rnd.randint(1, 99999))]
    return rnd.choice(forms)


def payee_name(rnd, surname, trade, form, town):
    """The seller's name in one of the forms German firms and trades use."""
    given = rnd.choice(GIVEN)
    forms = ["%s %s %s" % (surname, trade, form), "%s %s %s" % (surname, trade, form),
             "%s & %s %s" % (surname, rnd.choice(SURNAMES), form), "%s %s" % (given, surname),
             "Ingenieurbüro %s" % surname, "Dr. med. %s %s" % (given, surname),
             "Stadtwerke %s GmbH" % town.split()[0], "%s-%s GbR" % (surname, rnd.choice(SURNAMES)),
             "%s Immobilien GmbH & Co. KG" % surname, "Hausverwaltung %s e.K." % surname]
    return rnd.choice(forms)


def make_invoice(n, banks, part="dev"):
    """Invoice n of the development or the held-out part: each part has its own seeds; the development
    part spreads the layout features over the set by the invoice number, the held-out part draws them."""
    heldout = part == "heldout"
    rnd = random.Random((53000 if heldout else 39000) + n)
    if heldout:
        layout = {key: rnd.choice(values) for key, values in LAYOUT.items()}
        layout["font"] = rnd.randrange(FONT_COUNT)
        layout["scale"] = rnd.choice(SCALES)
        layout["ground"] = rnd.choice(GROUNDS)
    else:
        layout = {key: values[(n + k * (n // len(values))) % len(values)]
                  for k, (key, values) in enumerate(LAYOUT.items())}
        layout["font"] = n % FONT_COUNT
        layout["scale"] = SCALES[(n // 2) % len(SCALES)]
        layout["ground"] = GROUNDS[(n // 5) % len(GROUNDS)]
    layout["window"] = layout["letterhead"] != "right" or n % 2 == 0
    amount_style = ["€", "EUR", "", "EUR-before"][(n // 3) % 4]
    date_style = ["numeric", "long", "short"][n % 3]
    layout.update(amount=amount_style or "none", date=date_style, iban_grouped=n % 4 != 1)

    surname = rnd.choice(SURNAMES)
    trade = rnd.choice(TRADES)
    form = rnd.choice(FORMS)
    home = rnd.choice(banks)
    name = payee_name(rnd, surname, trade, form, home["town"])
    def ascii_name(text):
        return text.lower().replace("ü", "ue").replace("ö", "oe").replace("ä", "ae").replace("ß", "ss")

    domain = ascii_name(surname)
    seller = {"name": name, "street": rnd.choice(STREETS), "zip": home["zip"], "town": home["town"],
              "zip_prefix": "D-" if rnd.random() < 0.12 else "", "owner": "Inh. %s %s" % (rnd.choice(GIVEN), surname),
              "phone": "0%d %d-%d" % (rnd.randint(30, 9999), rnd.randint(10000, 999999), rnd.randint(0, 99)),
              "mail": "info@%s-%s.de" % (domain, ascii_name(trade.split()[0])),
              "web": "www.%s.de" % domain, "slogan": "Ihr Partner für %s" % trade}
    initials = "".join(w[0] for w in name.split()[:2]).upper()
    tint = [(0.12, 0.3, 0.55), (0.55, 0.15, 0.15), (0.1, 0.45, 0.3), (0.35, 0.35, 0.35)][n % 4]

    where = rnd.choice(banks)
    if rnd.random() < 0.5:
        buyer = {"salutation": rnd.choice(["Herrn", "Frau"]), "name": "%s %s" % (rnd.choice(GIVEN), rnd.choice(SURNAMES))}
    else:
        buyer = {"salutation": "", "name": "%s %s" % (rnd.choice(SURNAMES), rnd.choice(["GmbH", "AG", "KG"]))}
    buyer.update(street=rnd.choice(STREETS), zip=where["zip"], town=where["town"])

    year = rnd.choice([2023, 2024, 2025])
    invoice_date = (year, rnd.randint(1, 12), rnd.randint(1, 28))
    number = invoice_number(rnd, year)
    shown_date = date_text(invoice_date, date_style)

    # Items and totals.
    count = rnd.randint(1, 7)
    big = n % 10 == 7
    items = []
    net = 0.0
    thousands = n % 6 != 2
    for _ in range(count):
        qty = rnd.choice([1, 1, 1, 2, 3, 4, 5, 10, 12])
        price = round(rnd.uniform(2000, 9000) if big else rnd.uniform(1.5, 420), 2)
        total = round(qty * price, 2)
        net += total
        items.append({"text": rnd.choice(ITEMS), "qty_text": str(qty), "price_text": euro(price, thousands),
                      "total_text": euro(total, thousands)})
    net = round(net, 2)
    rate = 7 if n % 13 == 9 else 19
    vat = round(net * rate / 100, 2)
    gross = round(net + vat, 2)

    def money(value):
        text = euro(value, thousands)
        if amount_style == "€":
            return text + " €"
        if amount_style == "EUR":
            return text + " EUR"
        if amount_style == "EUR-before":
            return "EUR " + text
        return text

    net_label = rnd.choice(["Nettobetrag", "Zwischensumme", "Summe netto", "Gesamt netto", "Warenwert netto"])
    vat_label = rnd.choice(["zzgl. %d %% MwSt." % rate, "MwSt. %d%%" % rate, "Umsatzsteuer %d %%" % rate,
                            "%d %% USt." % rate])
    gross_label = rnd.choice(["Gesamtbetrag", "Rechnungsbetrag", "Bruttobetrag", "Gesamtsumme", "Endbetrag",
                              "Summe brutto"])
    totals = [(net_label, money(net), False), (vat_label, money(vat), False), (gross_label, money(gross), True)]
    due = gross
    paid = n % 8 == 5
    differs = n % 9 == 4 and not paid  # a settled invoice has nothing left to pay
    if differs:
        prepaid = round(gross * rnd.choice([0.2, 0.3, 0.5]), 2)
        due = round(gross - prepaid, 2)
        deduction = rnd.choice(["abzgl. Anzahlung vom %s" % date_text(shift(invoice_date, -20), "numeric"),
                                "abzüglich Abschlagszahlung", "abzgl. Gutschrift"])
        totals[-1] = (gross_label, money(gross), False)
        totals += [(deduction, money(-prepaid), False),
                   (rnd.choice(["Noch zu zahlen", "Zahlbetrag", "Offener Betrag", "Zu zahlender Betrag"]), money(due),
                    True)]

    # Bank accounts.
    two = n % 7 == 3
    accounts = []
    for bank in rnd.sample(banks, 2 if two else 1):
        account = "%010d" % rnd.randint(10 ** 6, 10 ** 10 - 1)
        iban = iban_of(bank["code"], account)
        accounts.append({"bank": bank["name"], "bic": bank["bic"], "iban": iban,
                         "iban_text": grouped(iban) if layout["iban_grouped"] else iban})

    info_extra = []
    labels = {"number": rnd.choice(["Rechnungsnummer", "Rechnungs-Nr.", "Rechnung Nr.", "Rechnungsnr."]),
              "date": rnd.choice(["Rechnungsdatum", "Datum", "Rechnungsdatum:"])}
    customer = None
    customer_labels = CUSTOMER_LABELS + (HELDOUT_CUSTOMER_LABELS if heldout else [])
    if n % 7 not in (2, 6):
        customer = (rnd.choice(customer_labels), str(rnd.randint(10000, 9999999)))
    reference_label = rnd.choice(REFERENCE_LABELS + (HELDOUT_REFERENCE_LABELS if heldout else []))
    notes = []
    if n % 3 == 0:
        start = shift(invoice_date, -40)
        notes.append("Leistungszeitraum: %s bis %s" % (date_text(start, "numeric"),
                                                      date_text(shift(start, 27), "numeric")))
    if n % 5 == 1:
        info_extra.append(("Lieferdatum", date_text(shift(invoice_date, -3), "numeric")))
    if n % 10 == 2:
        info_extra.append(("Geburtsdatum", "%02d.%02d.%d" % (rnd.randint(1, 28), rnd.randint(1, 12),
                                                             rnd.randint(1940, 2005))))
    if n % 6 == 4:
        info_extra.append(("Auftragsnr.", "A-%d-%03d" % (year, rnd.randint(1, 999))))
    if n % 11 == 6 and not paid:
        notes.append("Auf Wunsch ist Ratenzahlung möglich: 3 Raten zu je %s." % money(round(due / 3, 2)))

    reference = ""
    if not paid and n % 4 != 2:
        reference = rnd.choice([number, "%s %s" % (customer[1], number) if customer else number,
                                "Rechnung %s" % number, "RG %s KD %s" % (number, customer[1]) if customer else number])
    due_date = date_text(shift(invoice_date, 14), "numeric")
    pay_text = []
    acc = accounts[0]
    if paid:
        masked = "DE%02d **** **** **** **%02d %02d" % (rnd.randint(10, 99), rnd.randint(0, 99), rnd.randint(0, 99))
        for line in PAID_NOTES[(n // 8) % len(PAID_NOTES)]:
            notes.append(line.format(paid_date=date_text(shift(invoice_date, 2), "numeric"), masked=masked))
        if layout["bank"] in ("text", "running"):
            pay_text = ["Bankverbindung: %s, IBAN %s, BIC %s" % (a["bank"], a["iban_text"], a["bic"]) for a in accounts]
    else:
        notes.append(rnd.choice(["Zahlbar innerhalb von 14 Tagen ohne Abzug bis zum %s." % due_date,
                                 "Zahlungsziel: %s" % due_date, "Bitte begleichen Sie den Betrag bis zum %s." % due_date]))
        if layout["bank"] == "text":
            pay_text = ["Bitte überweisen Sie %s auf unser Konto bei der %s," % (money(due), acc["bank"]),
                        "IBAN %s, BIC %s." % (acc["iban_text"], acc["bic"])]
            if two:
                other = accounts[1]
                pay_text.append("Oder: %s, IBAN %s, BIC %s" % (other["bank"], other["iban_text"], other["bic"]))
            if reference:
                pay_text.append("%s: %s" % (reference_label, reference))
        elif layout["bank"] == "running":
            # One paragraph, wrapped where the line ends; an IBAN is kept on one line (its groups joined by
            # no-break spaces), as invoice templates keep it.
            def whole(text):
                return text.replace(" ", "\u00a0")

            sentence = ("Bitte überweisen Sie den Betrag von %s bis zum %s auf unser Konto %s bei der %s "
                        "(BIC %s)") % (money(due), due_date, whole(acc["iban_text"]), acc["bank"], acc["bic"])
            if two:
                sentence += " oder auf das Konto %s (BIC %s)" % (whole(accounts[1]["iban_text"]), accounts[1]["bic"])
            sentence += "." if not reference else ", %s: %s." % (reference_label, reference)
            pay_text = [sentence]
        elif layout["bank"] not in ("box", "bank-table") and reference:
            long_form = reference_label == "Verwendungszweck" and rnd.random() < 0.5
            notes.append("Bitte geben Sie als Verwendungszweck an: %s" % reference if long_form
                         else "%s: %s" % (reference_label, reference))

    register = [rnd.choice(["Amtsgericht %s HRB %d" % (seller["town"].split()[0], rnd.randint(1000, 99999)),
                            "Steuernr. %d/%d/%d" % (rnd.randint(10, 999), rnd.randint(100, 999),
                                                   rnd.randint(10000, 99999))]),
                "USt-IdNr. DE%09d" % rnd.randint(10 ** 8, 10 ** 9 - 1),
                "Geschäftsführung: %s %s" % (rnd.choice(GIVEN), surname)]

    place = n % 5 == 3
    if place:
        labels["date"] = None
    inv = {
        "layout": layout, "seller": seller, "buyer": buyer, "initials": initials, "tint": tint, "labels": labels,
        "number": number, "date_text": shown_date, "customer": customer, "info_extra": info_extra,
        "title": rnd.choice(["Rechnung", "RECHNUNG", "Rechnung"]),
        "place_date": "%s, %s" % (seller["town"].split(",")[0], shown_date) if place else "",
        "intro": [rnd.choice(["Sehr geehrte Damen und Herren,", "Guten Tag,", "Sehr geehrte Kundin, sehr geehrter Kunde,"]),
                  rnd.choice(["wir berechnen Ihnen folgende Leistungen:", "für unsere Leistungen erlauben wir uns zu berechnen:",
                              "vielen Dank für Ihren Auftrag. Wir stellen in Rechnung:"])],
        "items": items, "rate_text": "%d %%" % rate, "totals": totals, "notes": notes, "accounts": accounts, "paid": paid,
        "due_text": money(due), "reference": reference, "reference_label": reference_label, "pay_text": pay_text,
        "closing": rnd.choice(["Mit freundlichen Grüßen", "Vielen Dank für Ihren Auftrag!", ""]),
        "register": register,
    }
    y, m, d = invoice_date
    inv["truth"] = {
        "IBAN": [a["iban"] for a in accounts], "BIC": accounts[0]["bic"],
        "Amount": "%.2f" % (gross if paid else due), "Currency": "EUR",
        "Date": "%04d-%02d-%02d" % (y, m, d), "InvoiceId": number,
        "Name": seller["name"], "Zipcode": seller["zip"], "City": seller["town"],
        # Under a letterhead that names the owner, his line (with or without its "Inh.") is a second name
        # line of the payee's address.
        "NameForms": [seller["name"]] + (["%s %s" % (seller["name"], seller["owner"]),
                                          "%s %s" % (seller["name"], seller["owner"][len("Inh. "):])]
                                         if layout["letterhead"] == "owner" else []),
        "PaymentState": "Paid" if paid else "ToBePaid", "Reference": reference,
        "CustomerId": customer[1] if customer else "",
    }
    return inv
