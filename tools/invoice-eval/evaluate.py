#!/usr/bin/python3
"""Runs the invoice evaluation set through the library and scores it.

  run:   evaluate.py run <set folder> <invoice-eval binary> <edge model> <run folder> [--jobs 3]
                        [--kinds render photo] [--only N ...] [-- host options]
  score: evaluate.py score <set folder> <run folder> [--cer]

run takes every render (as a scan) and every photo (through the still-photo finder) with the
invoice-eval host, at most --jobs recognitions at a time, each job with its own library folder,
and writes <run>/<kind>.jsonl. score prints, per field and overall, the rate on renders and on
photos for the library and for the regular-expression baseline over the same recognised text, the
time per page (recognition and analysis apart), and with --cer the character error of the
recognised text against the printed one. The scores also go to <run>/score.json.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import threading
from decimal import Decimal
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "examples"))
import baseline  # noqa: E402
from check_text_layer import edit_distance  # noqa: E402

FIELDS = ["IBAN", "BIC", "Amount", "Date", "InvoiceId", "Zipcode", "City", "PaymentState", "Name", "CustomerId",
          "Reference"]
FIRST_EIGHT = FIELDS[:8]  # the fields the first set scored, for comparison with its figures
EXTRA = ["Currency"]
# Scored only on the invoices that print one: a missing reference is built by the analysis itself.
WHERE_PRINTED = {"Reference"}
KINDS = ["render", "photo"]


# ---- Running ----

def run(args, host_options):
    sets = json.load(open(Path(args.set) / "truth.json", encoding="utf-8"))
    if args.only:
        sets = [s for s in sets if int(s["name"].split("-")[1]) in args.only]
    out = Path(args.run)
    out.mkdir(parents=True, exist_ok=True)
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    for kind in args.kinds:
        files = [str(Path(args.set) / s["files"][kind]) for s in sets]
        chunks = [files[k::args.jobs] for k in range(args.jobs)]
        results = [None] * args.jobs

        def job(k):
            lib = out / ("lib-%s-%d" % (kind, k))
            lib.mkdir(exist_ok=True)
            cmd = [args.host] + host_options + (["--photo"] if kind == "photo" else []) + [str(lib), args.model]
            proc = subprocess.run(cmd + chunks[k], env=env, capture_output=True, text=True)
            results[k] = proc.stdout
            if proc.returncode not in (0, 1):
                sys.stderr.write(proc.stderr)

        threads = [threading.Thread(target=job, args=(k,)) for k in range(args.jobs) if chunks[k]]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        lines = [line for r in results if r for line in r.splitlines() if line.startswith("{")]
        with open(out / ("%s.jsonl" % kind), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        print("%s: %d of %d images taken" % (kind, len(lines), len(files)))


# ---- Reading the library's answer ----

def banks_of(result):
    address = result.get("Address") or result.get("Adresse") or {}
    bank = address.get("Bank")
    if isinstance(bank, list):
        return [(b.get("IBAN", ""), b.get("BIC", "")) for b in bank]
    iban = address.get("IBAN", "")
    return [(i, "") for i in (iban if isinstance(iban, list) else [iban]) if i]


def answer_of(result):
    if not result:
        return {}
    address = result.get("Address") or result.get("Adresse") or {}
    banks = banks_of(result)
    name = " ".join(x for x in (address.get("Name1", ""), address.get("Name2", "")) if x)
    return {"IBAN": [b[0] for b in banks], "BANKS": banks, "Amount": result.get("Amount", ""),
            "Date": result.get("Date", ""), "InvoiceId": result.get("InvoiceId", ""),
            "Zipcode": address.get("Zipcode", ""), "City": address.get("City", ""),
            "CustomerId": address.get("CustomerId", ""),
            "PaymentState": result.get("PaymentState", ""), "Currency": result.get("Currency", ""),
            "Name": name, "Reference": result.get("Reference", "")}


def plain(text):
    return re.sub(r"\s+", " ", (text or "").strip()).rstrip(".").casefold()


def right(field, answer, truth):
    if field not in answer and field != "BIC":
        return False
    if field == "IBAN":
        return bool(answer["IBAN"]) and set(answer["IBAN"]) == set(truth["IBAN"])
    if field == "BIC":
        return any(i == truth["IBAN"][0] and b == truth["BIC"] for i, b in answer.get("BANKS", []))
    if field == "Amount":
        try:
            return Decimal(answer["Amount"]) == Decimal(truth["Amount"])
        except Exception:
            return False
    if field in ("InvoiceId", "CustomerId"):
        return answer[field].replace(" ", "") == truth.get(field, "").replace(" ", "")
    if field == "Name":
        return plain(answer[field]) in [plain(form) for form in truth.get("NameForms", [truth[field]])]
    return plain(answer[field]) == plain(truth[field])


# ---- Character error ----

def fit(pairs):
    """Scale and offset of a least-squares line through (read, printed) pairs, refitted without
    the pairs more than 3 mm off."""
    def solve(points):
        n = len(points)
        mx = sum(a for a, _ in points) / n
        my = sum(b for _, b in points) / n
        var = sum((a - mx) ** 2 for a, _ in points)
        scale = sum((a - mx) * (b - my) for a, b in points) / var if var else 1.0
        return scale, my - scale * mx

    scale, offset = solve(pairs)
    close = [(a, b) for a, b in pairs if abs(scale * a + offset - b) <= 3]
    return solve(close) if len(close) >= 4 else (scale, offset)


def char_errors(record, line):
    """Edit distance and length of the printed texts against the words recognised over each. The
    recognised words are placed on the printed page through the words that stand once on both, so a
    page cut a little off still lines up."""
    w, h = line["size"]
    if not w or not h:
        return None
    words = [(wd[0], (wd[1] + wd[3]) / 2 * 210 / w, (wd[2] + wd[4]) / 2 * 297 / h) for wd in line["words"]]
    printed_words = []
    for x0, y0, x1, y1, text in record["texts"]:
        start = 0
        for word in text.split():
            start = text.index(word, start)
            centre = x0 + (start + len(word) / 2) / max(1, len(text)) * (x1 - x0)
            printed_words.append((word, centre, (y0 + y1) / 2))
            start += len(word)

    def once(items):
        counts = {}
        for item in items:
            counts[item[0]] = counts.get(item[0], 0) + 1
        return {item[0]: item for item in items if counts[item[0]] == 1 and len(item[0]) >= 4}

    read_once, printed_once = once(words), once(printed_words)
    common = [k for k in read_once if k in printed_once]
    if len(common) >= 4:
        sx, ox = fit([(read_once[k][1], printed_once[k][1]) for k in common])
        sy, oy = fit([(read_once[k][2], printed_once[k][2]) for k in common])
        words = [(t, sx * x + ox, sy * y + oy) for t, x, y in words]
    errors = length = 0
    for x0, y0, x1, y1, text in record["texts"]:
        inside = sorted((x, t) for t, x, y in words if x0 - 1 <= x <= x1 + 1 and y0 - 1 <= y <= y1 + 1)
        printed = " ".join(text.split())
        read = " ".join(t for _, t in inside)
        errors += edit_distance(printed, read)
        length += len(printed)
    return errors, length


# ---- Scoring ----

def scored(field, truth):
    return field not in WHERE_PRINTED or bool(truth.get(field))


def page_offset(line):
    """How far the cut page's corners lie from the photo's true ones, as a share of the page's diagonal;
    None where the host or the photo gives no corners."""
    found = line.get("corners")
    sidecar = Path(line["file"][:-4] + ".json")
    if not found or not sidecar.exists():
        return None
    true = json.load(open(sidecar))["corners"]
    diagonal = max(1.0, ((true[2][0] - true[0][0]) ** 2 + (true[2][1] - true[0][1]) ** 2) ** 0.5)
    return max(((f[0] - t[0]) ** 2 + (f[1] - t[1]) ** 2) ** 0.5 for f, t in zip(found, true)) / diagonal


def squeezed(text):
    return re.sub(r"\s+", "", text or "").casefold()


def printed_forms(field, truth):
    """The texts a field's value is printed as, for the check whether the recogniser read it."""
    value = truth.get(field, "")
    if field == "IBAN":
        return value
    if field == "Amount":
        whole, cents = value.split(".")
        grouped = "{:,}".format(int(whole.lstrip("-") or 0)).replace(",", ".")
        return ["%s,%s" % (grouped, cents), "%s,%s" % (whole.lstrip("-"), cents)]
    if field in ("BIC", "InvoiceId", "Zipcode", "City", "Name", "CustomerId", "Reference"):
        return [value]
    return []  # dates and the payment state are printed in many forms


def cause(field, line, truth):
    """Why a photo's field was missed: the page was not found or cut off ("page"), the recogniser did
    not read the printed value ("text"), or the analysis missed what was read ("analysis"; for dates
    and the payment state also what may be a misread)."""
    offset = page_offset(line)
    if line.get("corners") is None or (offset is not None and offset > PAGE_OFF):
        return "page"
    text = squeezed(line.get("text", ""))
    forms = printed_forms(field, truth)
    if forms and not all(squeezed(form) in text for form in forms if form):
        return "text"
    return "analysis"


def photo_conditions(line):
    """The desk and the hardships photo.py drew for a photo."""
    sidecar = Path(line["file"][:-4] + ".json")
    if not sidecar.exists():
        return []
    facts = json.load(open(sidecar))
    return ["desk " + facts.get("desk", "?")] + facts.get("hardships", [])


def score(args):
    sets = {s["files"]["render"]: s for s in json.load(open(Path(args.set) / "truth.json", encoding="utf-8"))}
    by_file = {}
    for s in sets.values():
        for kind in KINDS:
            by_file[str(Path(args.set) / s["files"][kind])] = s
    report = {}
    for kind in KINDS:
        path = Path(args.run) / ("%s.jsonl" % kind)
        if not path.exists():
            continue
        lines = [json.loads(line) for line in open(path, encoding="utf-8") if line.strip()]
        ours = {f: 0 for f in FIELDS + EXTRA}
        counted = {f: 0 for f in FIELDS + EXTRA}
        base = {f: 0 for f in baseline.FIELDS}
        misses = {f: [] for f in FIELDS + EXTRA}
        causes = {}
        by_condition = {}
        offsets = []
        ocr = [line["ocr_ms"] for line in lines if line["pages"]]
        ocr_cpu = [line.get("ocr_cpu_ms", 0) for line in lines if line["pages"]]
        analysis = [line["analysis_ms"] for line in lines if line["analysis_ms"] >= 0]
        errors = length = 0
        for line in lines:
            record = by_file[line["file"]]
            truth = record["truth"]
            answer = answer_of(line["result"])
            hits = total = 0
            for f in FIELDS + EXTRA:
                if not scored(f, truth):
                    continue
                counted[f] += 1
                if right(f, answer, truth):
                    ours[f] += 1
                    hits += f in FIELDS
                else:
                    why = cause(f, line, truth) if kind == "photo" else ""
                    if why:
                        causes.setdefault(f, {}).setdefault(why, 0)
                        causes[f][why] += f in FIELDS
                    misses[f].append("%s: %r%s" % (record["name"], answer.get(f if f != "BIC" else "BANKS"),
                                                   " (%s)" % why if why else ""))
                total += f in FIELDS
            if kind == "photo":
                offset = page_offset(line)
                if offset is not None:
                    offsets.append((offset, record["name"], line.get("finder", "")))
                for condition in photo_conditions(line):
                    tally = by_condition.setdefault(condition, [0, 0])
                    tally[0] += hits
                    tally[1] += total
            guess = baseline.read(baseline.lines_of(line["words"]))
            for f in baseline.FIELDS:
                base[f] += right(f, guess, truth)
            if args.cer and record.get("texts"):
                e = char_errors(record, line)
                if e:
                    errors += e[0]
                    length += e[1]
        n = len(lines)
        report[kind] = {"pages": n, "fields": {f: ours[f] / max(1, counted[f]) for f in FIELDS + EXTRA},
                        "counted": counted,
                        "baseline": {f: base[f] / n for f in baseline.FIELDS},
                        "overall": sum(ours[f] for f in FIELDS) / sum(counted[f] for f in FIELDS),
                        "first_eight": sum(ours[f] for f in FIRST_EIGHT) / sum(counted[f] for f in FIRST_EIGHT),
                        "ocr_ms": sum(ocr) / max(1, len(ocr)), "ocr_cpu_ms": sum(ocr_cpu) / max(1, len(ocr_cpu)),
                        "analysis_ms": sum(analysis) / max(1, len(analysis)),
                        "misses": misses, "causes": causes,
                        "conditions": {c: t[0] / max(1, t[1]) for c, t in sorted(by_condition.items())},
                        "pages_off": sorted(offsets, reverse=True)}
        if args.cer:
            report[kind]["cer"] = errors / max(1, length)
    print_report(report, args.verbose)
    with open(Path(args.run) / "score.json", "w", encoding="utf-8") as f:
        json.dump(report, f, ensure_ascii=False, indent=1)


# A cut page whose worst corner lies more than this share of the diagonal off has lost a strip about
# as wide as a page margin, or gained one of the desk.
PAGE_OFF = 0.03


def print_report(report, verbose):
    kinds = [k for k in KINDS if k in report]
    print("%-16s" % "field" + "".join("%12s %9s" % (k, "baseline") for k in kinds))
    for f in FIELDS + ["all fields", "first eight"] + EXTRA:
        row = "%-16s" % (f + (" (extra)" if f in EXTRA else ""))
        for k in kinds:
            r = report[k]
            value = {"all fields": r["overall"], "first eight": r["first_eight"]}.get(f, r["fields"].get(f))
            b = r["baseline"].get(f)
            row += "%11.1f%% %9s" % (100 * value, "%.1f%%" % (100 * b) if b is not None else "-")
        print(row)
    for k in kinds:
        r = report[k]
        print("%s: %d pages, recognition %.0f ms (processor %.0f ms), analysis %.0f ms per page%s" % (
            k, r["pages"], r["ocr_ms"], r["ocr_cpu_ms"], r["analysis_ms"], ", character error %.2f%%" % (100 * r["cer"]) if "cer" in r else ""))
        if r["pages_off"]:
            off = [p for p in r["pages_off"] if p[0] > PAGE_OFF]
            print("%s: %d of %d pages cut more than %.0f %% of the diagonal off the true corners" % (
                k, len(off), len(r["pages_off"]), 100 * PAGE_OFF))
        if r["causes"]:
            totals = {}
            for per_field in r["causes"].values():
                for why, count in per_field.items():
                    totals[why] = totals.get(why, 0) + count
            print("%s: misses by cause: %s" % (k, ", ".join("%s %d" % item for item in sorted(totals.items()))))
        if verbose:
            for f, per_field in r["causes"].items():
                print("  %s %s missed: %s" % (k, f, ", ".join("%s %d" % item for item in sorted(per_field.items()))))
            for offset, name, finder in r["pages_off"]:
                if offset > PAGE_OFF:
                    print("  %s page off %.1f %% %s (%s)" % (k, 100 * offset, name, finder))
            for condition, rate in r["conditions"].items():
                print("  %s fields right with %s: %.1f %%" % (k, condition, 100 * rate))
            for f, missed in r["misses"].items():
                for m in missed:
                    print("  %s %s %s" % (k, f, m))


def main():
    argv = sys.argv[1:]
    host_options = []
    if "--" in argv:
        host_options = argv[argv.index("--") + 1:]
        argv = argv[:argv.index("--")]
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("run")
    r.add_argument("set")
    r.add_argument("host")
    r.add_argument("model")
    r.add_argument("run")
    r.add_argument("--jobs", type=int, default=3)
    r.add_argument("--kinds", nargs="+", default=KINDS, choices=KINDS)
    r.add_argument("--only", nargs="+", type=int)
    s = sub.add_parser("score")
    s.add_argument("set")
    s.add_argument("run")
    s.add_argument("--cer", action="store_true")
    s.add_argument("--verbose", "-v", action="store_true")
    args = parser.parse_args(argv)
    if args.command == "run":
        run(args, host_options)
    else:
        score(args)


if __name__ == "__main__":
    main()
