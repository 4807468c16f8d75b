#!/usr/bin/python3
"""Independent reading of e-invoice payment fields with xml.etree, for the reader's tests.

For every XML file given, prints the file name, a tab and the payment JSON the reader must write
for it (option bits 0, German texts), with line feeds written as \\n so that each file takes one
line. The paths follow the EN 16931 bindings of CII and UBL, not the reader's tables.
"""
import re
import sys
import xml.etree.ElementTree as ET
from decimal import Decimal, ROUND_HALF_EVEN

CII = {
    'rsm': 'urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100',
    'ram': 'urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100',
    'udt': 'urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100',
}
UBL = {
    'ubl': 'urn:oasis:names:specification:ubl:schema:xsd:Invoice-2',
    'cac': 'urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2',
    'cbc': 'urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2',
}


def text(root, path, ns):
    node = root.find(path, ns)
    return (node.text or '').strip() if node is not None else ''


def iban_valid(iban):
    if not re.fullmatch(r'[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}', iban):
        return False
    moved = iban[4:] + iban[:4]
    return int(''.join(str(int(c, 36)) for c in moved)) % 97 == 1


def bic_form(bic):
    return bic if re.fullmatch(r'[A-Z]{6}[A-Z0-9]{2}([A-Z0-9]{3})?', bic) else ''


def read_cii(root):
    seller = './/ram:SellerTradeParty'
    settlement = './/ram:ApplicableHeaderTradeSettlement'
    means = settlement + '/ram:SpecifiedTradeSettlementPaymentMeans'
    total = settlement + '/ram:SpecifiedTradeSettlementHeaderMonetarySummation'
    date = text(root, 'rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString', CII)
    amount = text(root, total + '/ram:DuePayableAmount', CII) or text(root, total + '/ram:GrandTotalAmount', CII)
    return {
        'name': text(root, seller + '/ram:Name', CII),
        'street': text(root, seller + '/ram:PostalTradeAddress/ram:LineOne', CII),
        'zip': text(root, seller + '/ram:PostalTradeAddress/ram:PostcodeCode', CII),
        'town': text(root, seller + '/ram:PostalTradeAddress/ram:CityName', CII),
        'phone': text(root, seller + '/ram:DefinedTradeContact/ram:TelephoneUniversalCommunication/ram:CompleteNumber', CII),
        'iban': text(root, means + '/ram:PayeePartyCreditorFinancialAccount/ram:IBANID', CII),
        'bic': text(root, means + '/ram:PayeeSpecifiedCreditorFinancialInstitution/ram:BICID', CII),
        'id': text(root, 'rsm:ExchangedDocument/ram:ID', CII),
        'date': f'{date[0:4]}-{date[4:6]}-{date[6:8]}' if date else '',
        'amount': amount,
        'reference': text(root, settlement + '/ram:PaymentReference', CII),
    }


def read_ubl(root):
    party = 'cac:AccountingSupplierParty/cac:Party'
    means = 'cac:PaymentMeans'
    return {
        'name': text(root, party + '/cac:PartyLegalEntity/cbc:RegistrationName', UBL),
        'street': text(root, party + '/cac:PostalAddress/cbc:StreetName', UBL),
        'zip': text(root, party + '/cac:PostalAddress/cbc:PostalZone', UBL),
        'town': text(root, party + '/cac:PostalAddress/cbc:CityName', UBL),
        'phone': text(root, party + '/cac:Contact/cbc:Telephone', UBL),
        'iban': text(root, means + '/cac:PayeeFinancialAccount/cbc:ID', UBL),
        'bic': text(root, means + '/cac:PayeeFinancialAccount/cac:FinancialInstitutionBranch/cbc:ID', UBL),
        'id': text(root, 'cbc:ID', UBL),
        'date': text(root, 'cbc:IssueDate', UBL),
        'amount': text(root, 'cac:LegalMonetaryTotal/cbc:PayableAmount', UBL),
        'reference': text(root, means + '/cbc:PaymentID', UBL),
    }


def json_text(s):
    out = s.replace('\\', '\\\\').replace('"', '\\"').replace('/', '\\/')
    for c, e in (('\b', '\\b'), ('\f', '\\f'), ('\n', '\\n'), ('\r', '\\r'), ('\t', '\\t')):
        out = out.replace(c, e)
    return '"' + out + '"'


def payment_json(f):
    iban = f['iban'].replace(' ', '')
    bank = '["' + iban + '"]' if iban_valid(iban) else '[]'
    amount = str(Decimal(f['amount']).quantize(Decimal('0.01'), ROUND_HALF_EVEN)) if f['amount'] else '0.00'
    reference = f['reference']
    if not reference:
        parts = []
        if f['id']:
            parts.append('RNr:' + f['id'])
        if f['date']:
            parts.append('vom ' + f['date'])
        reference = ' '.join(parts)
    address = [('Name1', f['name']), ('Name2', ''), ('Name3', ''), ('Zipcode', f['zip']), ('City', f['town']),
               ('Street', f['street']), ('Phone', f['phone']), ('CustomerId', '')]
    lines = ',\n'.join(f'"{k}": {json_text(v)}' for k, v in address) + f',\n"IBAN": {bank}'
    rest = [('Date', f['date']), ('Amount', amount), ('InvoiceId', f['id']), ('Reference', reference)]
    tail = ',\n'.join(f'"{k}": {json_text(v)}' for k, v in rest)
    return '{\n"Address":\n{\n' + lines + '\n},\n' + tail + '\n}'


def main():
    for path in sys.argv[1:]:
        root = ET.parse(path).getroot()
        fields = read_cii(root) if root.tag.endswith('}CrossIndustryInvoice') else read_ubl(root)
        print(path.rsplit('/', 1)[-1] + '\t' + payment_json(fields).replace('\n', '\\n'))


if __name__ == '__main__':
    main()
