#!/usr/bin/python3
"""Checks the PDF/A rules our writer touches. Usage: pdfa_check.py FILE PART
Prints one line per violation and exits 1 when there is any, 0 otherwise."""
import datetime
import re
import sys
import xml.etree.ElementTree as ET
import zlib

import pikepdf

NS = {
    "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "dc": "http://purl.org/dc/elements/1.1/",
    "pdf": "http://ns.adobe.com/pdf/1.3/",
    "xmp": "http://ns.adobe.com/xap/1.0/",
    "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
}
TEXT_SHOWING = {"Tj", "TJ", "'", '"'}


def pdf_date(text):
    m = re.fullmatch(r"D:(\d{14})(?:([+\-Z])(\d\d)'(\d\d)'?)?", text)
    if not m:
        return None
    stamp = datetime.datetime.strptime(m.group(1), "%Y%m%d%H%M%S")
    sign = -1 if m.group(2) == "-" else 1
    offset = datetime.timedelta(hours=int(m.group(3) or 0), minutes=int(m.group(4) or 0)) * sign
    return stamp.replace(tzinfo=datetime.timezone(offset))


def xmp_date(text):
    try:
        return datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
    except ValueError:
        return None


def filters_of(obj):
    f = obj.get("/Filter")
    if f is None:
        return []
    return [str(x) for x in f] if isinstance(f, pikepdf.Array) else [str(f)]


STANDARD_14 = {
    "/Times-Roman", "/Times-Bold", "/Times-Italic", "/Times-BoldItalic",
    "/Helvetica", "/Helvetica-Bold", "/Helvetica-Oblique", "/Helvetica-BoldOblique",
    "/Courier", "/Courier-Bold", "/Courier-Oblique", "/Courier-BoldOblique", "/Symbol", "/ZapfDingbats",
}
DESCRIPTOR_KEYS = ("/FontName", "/Flags", "/FontBBox", "/ItalicAngle", "/Ascent", "/Descent", "/CapHeight", "/StemV")


def font_metrics_ok(pdf, errors):
    """ISO 19005-1, 6.3: every simple font but the standard 14 carries its metrics, embedded or not."""
    for obj in pdf.objects:
        if not isinstance(obj, pikepdf.Dictionary) or obj.get("/Type") != "/Font":
            continue
        if str(obj.get("/Subtype")) not in ("/Type1", "/TrueType", "/MMType1"):
            continue
        if str(obj.get("/BaseFont")) in STANDARD_14 and "/FontDescriptor" not in obj:
            continue
        name = str(obj.get("/Name", obj.objgen))
        missing = [k for k in ("/FirstChar", "/LastChar", "/Widths", "/FontDescriptor") if k not in obj]
        for key in missing:
            errors.append(f"font {name} has no {key}")
        if missing:
            continue
        if len(obj.Widths) != int(obj.LastChar) - int(obj.FirstChar) + 1:
            errors.append(f"font {name} has {len(obj.Widths)} /Widths for codes {obj.FirstChar}..{obj.LastChar}")
        descriptor = obj.FontDescriptor
        for key in DESCRIPTOR_KEYS:
            if key not in descriptor:
                errors.append(f"font {name}: descriptor has no {key}")
        if "/FontName" in descriptor and str(descriptor.FontName) != str(obj.get("/BaseFont")):
            errors.append(f"font {name}: descriptor names {descriptor.FontName}, font {obj.get('/BaseFont')}")


def embedded_fonts_ok(pdf, errors):
    for number, page in enumerate(pdf.pages, 1):
        fonts = page.Resources.get("/Font", {}) if "/Resources" in page else {}
        unembedded = set()
        for name, font in fonts.items():
            descriptor = font.get("/FontDescriptor")
            if descriptor is None or not any(k in descriptor for k in ("/FontFile", "/FontFile2", "/FontFile3")):
                unembedded.add(name)
        if not unembedded:
            continue
        mode, font, stack = 0, None, []
        for operands, operator in pikepdf.parse_content_stream(page):
            op = str(operator)
            if op == "q":
                stack.append((mode, font))
            elif op == "Q" and stack:
                mode, font = stack.pop()
            elif op == "Tr":
                mode = int(operands[0])
            elif op == "Tf":
                font = str(operands[0])
            elif op in TEXT_SHOWING and font in unembedded and mode != 3:
                errors.append(f"page {number}: font {font} is not embedded but drawn visibly (Tr {mode})")
                return


def check(path, part):
    errors = []
    with open(path, "rb") as f:
        head = f.read(64)
    lines = head.split(b"\n")
    if not re.match(rb"%PDF-1\.[0-7]\r?$", lines[0]):
        errors.append("header is not %PDF-1.n")
    comment = lines[1] if len(lines) > 1 else b""
    if not (comment.startswith(b"%") and len(comment) >= 5 and all(b >= 128 for b in comment[1:5])):
        errors.append("second line is not a comment of four bytes of 128 or more")

    pdf = pikepdf.open(path)
    if "/ID" not in pdf.trailer:
        errors.append("trailer has no /ID")
    if "/Encrypt" in pdf.trailer or pdf.is_encrypted:
        errors.append("file is encrypted")
    for obj in pdf.objects:
        if isinstance(obj, pikepdf.Stream) and "/LZWDecode" in filters_of(obj):
            errors.append(f"object {obj.objgen} uses LZW")

    root = pdf.Root
    names = root.get("/Names", {})
    has_embedded = "/EmbeddedFiles" in names or "/AF" in root
    if part == 1 and has_embedded:
        errors.append("part 1 file has embedded files")
    if part == 3:
        for filespec in root.get("/AF", []):
            for key in ("/AFRelationship", "/F", "/UF", "/EF"):
                if key not in filespec:
                    errors.append(f"embedded /Filespec dictionary lacks {key}")
            if "/EF" in filespec and "/Subtype" not in filespec.EF.F:
                errors.append("embedded file stream lacks /Subtype")

    intents = [oi for oi in root.get("/OutputIntents", []) if oi.get("/S") == "/GTS_PDFA1"]
    if len(intents) != 1:
        errors.append(f"{len(intents)} PDF/A output intents")
    else:
        profile = intents[0].DestOutputProfile
        data = profile.read_bytes()
        if data[8] != 2:
            errors.append(f"output intent profile has ICC version {data[8]}")
        if data[16:20] != b"RGB " or int(profile.get("/N", 0)) != 3:
            errors.append("output intent profile is not an RGB profile with /N 3")

    metadata = root.get("/Metadata")
    if metadata is None:
        errors.append("no metadata stream")
        return errors
    if filters_of(metadata):
        errors.append("metadata stream is filtered")
    xmp = ET.fromstring(metadata.read_bytes().decode("utf-8").split("?>", 1)[1].rsplit("<?xpacket", 1)[0])

    def xmp_text(path_):
        node = xmp.find(".//" + path_, NS)
        return node.text if node is not None else None

    if xmp_text("pdfaid:part") != str(part) or xmp_text("pdfaid:conformance") != "B":
        errors.append(f"pdfaid says part {xmp_text('pdfaid:part')} {xmp_text('pdfaid:conformance')}")

    info = pdf.trailer.get("/Info", {})
    pairs = {
        "/Title": "dc:title/rdf:Alt/rdf:li",
        "/Author": "dc:creator/rdf:Seq/rdf:li",
        "/Keywords": "pdf:Keywords",
        "/Producer": "pdf:Producer",
        "/Creator": "xmp:CreatorTool",
    }
    for key, path_ in pairs.items():
        value = str(info[key]) if key in info else None
        if value != xmp_text(path_):
            errors.append(f"information {key} {value!r} differs from metadata {xmp_text(path_)!r}")
    for key, path_ in (("/CreationDate", "xmp:CreateDate"), ("/ModDate", "xmp:ModifyDate")):
        value = pdf_date(str(info[key])) if key in info else None
        if value != (xmp_date(xmp_text(path_)) if xmp_text(path_) else None):
            errors.append(f"information {key} differs from metadata {path_}")

    font_metrics_ok(pdf, errors)
    embedded_fonts_ok(pdf, errors)
    return errors


if __name__ == "__main__":
    problems = check(sys.argv[1], int(sys.argv[2]))
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)
