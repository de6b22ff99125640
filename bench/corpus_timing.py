#!/usr/bin/env python3
"""Times `ringfolio-cli parse` on a corpus of real-world PDFs and on hostile files, against
`pdftotext -layout` on the same file in the same run.

    bench/corpus_timing.py CORPUS_DIR [--cli build/src/cli/ringfolio-cli] [--no-hostile] [--keep DIR]

CORPUS_DIR is searched recursively for *.pdf and *.pdf.gz (the latter are unpacked into a temporary
folder first), for example /usr/share/doc with Debian's manuals and texlive-pictures-doc installed.
The hostile files (a page content inflating to 4 GiB, thousands of large unreferenced streams, a
form-XObject fan-out, a wide table, a sparse 2.2 GB file, a FIFO without writer, /dev/zero) are
written into a temporary folder unless --no-hostile is given.

Goal per file: our time at most max(2 x pdftotext, 5 s), peak memory below 300 MB. Whether our
parse ends in a result or in a clear error does not matter here; a crash (signal) does.
Not part of ctest: it takes minutes and needs the corpus.
"""

import argparse
import gzip
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zlib

GOAL_FACTOR = 2.0
GOAL_FLOOR = 5.0
GOAL_MEMORY_MB = 300
PEER_TIMEOUT = 180
OWN_TIMEOUT = 180


def run_measured(cmd, timeout):
    """Runs cmd with stdout/stderr discarded; returns (seconds, peak RSS in MB, exit status)."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            start_new_session=True)
    deadline = start + timeout
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            os.killpg(proc.pid, signal.SIGKILL)
            pid, status, usage = os.wait4(proc.pid, 0)
            return time.monotonic() - start, usage.ru_maxrss / 1024, "timeout"
        time.sleep(0.005)
    elapsed = time.monotonic() - start
    err = proc.stderr.read().decode("utf-8", "replace").strip().splitlines()
    proc.stderr.close()
    if os.WIFSIGNALED(status):
        code = "signal %d" % os.WTERMSIG(status)
    else:
        code = "exit %d" % os.WEXITSTATUS(status)
    return elapsed, usage.ru_maxrss / 1024, code + (": " + err[-1][:100] if err else "")


# --- hostile files -------------------------------------------------------------------------------

def pdf(objects, trailer_extra=b""):
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R %s>>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, trailer_extra, xref)
    return bytes(out)


def stream(data, flate=True, extra=b""):
    return (b"<< /Length %d%s%s >>\nstream\n" % (len(data), b" /Filter /FlateDecode" if flate else b"", extra)
            + data + b"\nendstream")


def zeros_zlib(size):
    comp = zlib.compressobj(9)
    chunk = bytes(1 << 20)
    parts = []
    left = size
    while left > 0:
        n = min(left, len(chunk))
        parts.append(comp.compress(chunk[:n]))
        left -= n
    parts.append(comp.flush())
    return b"".join(parts)


FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"


def page_pdf(content_objects, width=595, extra_resources=b"", more=()):
    """Catalog, pages, one page whose contents are objects 5.. (given), a font, then `more`."""
    n = len(content_objects)
    refs = b" ".join(b"%d 0 R" % (5 + i) for i in range(n))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d 842] /Resources << /Font << /F1 4 0 R >> %s >> "
        b"/Contents [%s] >>" % (width, extra_resources, refs),
        FONT,
    ] + list(content_objects) + list(more)
    return pdf(objects)


def text_content(lines, x=36):
    out = b"BT\n/F1 8 Tf\n"
    y = 800
    for line in lines:
        out += b"1 0 0 1 %d %d Tm\n(%s) Tj\n" % (x, y, line)
        y -= 10
    return out + b"ET\n"


HOSTILE_NAMES = ["inflate_4gib.pdf", "streams_2000x64mib.pdf", "streams_400x16mib.pdf", "xobject_fanout.pdf",
                 "wide_table.pdf", "sparse_2200mb.pdf", "fifo.pdf"]


def write_hostile(folder):
    files = {}

    def put(name, data):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return
        with open(path, "wb") as f:
            f.write(data)
        files[name] = path

    text = text_content([b"LG 40 Schuss", b"Herren I", b"StartNr: 117", b"Ergebnis: 376 (395.9)"])
    # The page content inflates to 4 GiB of blanks (NUL is white space in a content stream).
    put("inflate_4gib.pdf", page_pdf([stream(zlib.compress(text)), stream(zeros_zlib(4 << 30))]))
    # 2,000 unreferenced streams inflating to 64 MiB each (128 MB file), and 400 of 16 MiB (6 MB).
    z64 = zeros_zlib(64 << 20)
    put("streams_2000x64mib.pdf", page_pdf([stream(zlib.compress(text))], more=[stream(z64)] * 2000))
    z16 = zeros_zlib(16 << 20)
    put("streams_400x16mib.pdf", page_pdf([stream(zlib.compress(text))], more=[stream(z16)] * 400))
    # Form XObjects: each draws the next ten times, ten levels deep, the last draws text.
    depth, width = 10, 10
    forms = []
    first_form = 6
    for level in range(depth):
        if level + 1 < depth:
            body = b"".join(b"q /X%d Do Q\n" % (level + 1) for _ in range(width))
            res = b"<< /XObject << /X%d %d 0 R >> >>" % (level + 1, first_form + level + 1)
        else:
            body = b"BT /F1 8 Tf 10 10 Td (StartNr: 1 Ergebnis: 1 (1)) Tj ET\n"
            res = b"<< /Font << /F1 4 0 R >> >>"
        forms.append(stream(body, flate=False,
                            extra=b" /Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources " + res))
    put("xobject_fanout.pdf", page_pdf([stream(b"q /X0 Do Q\n", flate=False)],
                                      extra_resources=b"/XObject << /X0 %d 0 R >>" % first_form, more=forms))
    # A wide table: cells 16,000 points apart on a wide page, and a StartNr line at the top.
    wide = b"BT\n/F1 8 Tf\n1 0 0 1 36 820 Tm\n(StartNr: 1) Tj\n"
    for row in range(40):
        for col in range(3):
            wide += b"1 0 0 1 %d %d Tm\n(Zelle%d) Tj\n" % (36 + col * 8000, 800 - row * 10, col)
    wide += b"ET\n"
    put("wide_table.pdf", page_pdf([stream(zlib.compress(wide))], width=20000))
    # A sparse 2.2 GB file, a FIFO without a writer, /dev/zero: refused without reading.
    sparse = os.path.join(folder, "sparse_2200mb.pdf")
    with open(sparse, "wb") as f:
        f.truncate(2200 * 1000 * 1000)
    fifo = os.path.join(folder, "fifo.pdf")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)


# --- corpus --------------------------------------------------------------------------------------

def corpus_files(root, unpack_dir):
    files = {}
    for dirpath, _, names in os.walk(root):
        for name in sorted(names):
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root)
            if name.endswith(".pdf") and os.path.isfile(path):
                files[rel] = path
            elif name.endswith(".pdf.gz") and os.path.isfile(path):
                target = os.path.join(unpack_dir, rel.replace(os.sep, "__")[:-3])
                with gzip.open(path, "rb") as src, open(target, "wb") as dst:
                    shutil.copyfileobj(src, dst)
                files[rel[:-3]] = target
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    if len(sys.argv) == 3 and sys.argv[1] == "--write-hostile":
        write_hostile(sys.argv[2])
        return 0
    parser.add_argument("corpus")
    parser.add_argument("--cli", default=os.path.join(os.path.dirname(__file__), "..", "build", "src", "cli",
                                                       "ringfolio-cli"))
    parser.add_argument("--no-hostile", action="store_true")
    parser.add_argument("--keep", help="write the hostile files here and keep them")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="ringfolio-corpus-")
    try:
        files = corpus_files(args.corpus, work)
        hostile = {}
        if not args.no_hostile:
            folder = args.keep or work
            os.makedirs(folder, exist_ok=True)
            print("writing hostile files ...", file=sys.stderr)
            # In a child process: a child's peak memory starts from its parent's, so this process
            # must stay small for the measurements.
            subprocess.run([sys.executable, os.path.abspath(__file__), "--write-hostile", folder], check=True)
            hostile = {name: os.path.join(folder, name) for name in HOSTILE_NAMES}
            hostile["dev_zero"] = "/dev/zero"
        rows = []
        special = {"sparse_2200mb.pdf", "fifo.pdf", "dev_zero"}
        items = [(k, v, False) for k, v in sorted(files.items())] + [(k, v, True) for k, v in hostile.items()]
        for i, (name, path, is_hostile) in enumerate(items):
            if name in special:
                peer = (0.0, 0.0, "not run")  # pdftotext blocks on a FIFO and reads /dev/zero forever
            else:
                peer = run_measured(["pdftotext", "-layout", path, "/dev/null"], PEER_TIMEOUT)
            own = run_measured([args.cli, "parse", path], OWN_TIMEOUT)
            goal = max(GOAL_FACTOR * peer[0], GOAL_FLOOR)
            ok = own[0] <= goal and own[1] < GOAL_MEMORY_MB and not own[2].startswith(("signal", "timeout"))
            rows.append((name, peer, own, goal, ok, is_hostile))
            print("%4d/%d %-5s %7.2fs %6.1fMB | pdftotext %7.2fs %-8s | %s | %s" % (
                i + 1, len(items), "ok" if ok else "MISS", own[0], own[1], peer[0], peer[2][:8], own[2][:90], name),
                flush=True)

        print()
        slowest = max(rows, key=lambda r: r[2][0])
        ratios = [(r[2][0] / r[1][0], r) for r in rows if r[1][0] > 0]
        worst_ratio = max(ratios, key=lambda x: x[0]) if ratios else None
        heaviest = max(rows, key=lambda r: r[2][1])
        print("files: %d (%d corpus, %d hostile)" % (len(rows), len(files), len(hostile)))
        print("slowest: %s  %.2f s (pdftotext %.2f s, ratio %.2f)" % (
            slowest[0], slowest[2][0], slowest[1][0], slowest[2][0] / slowest[1][0] if slowest[1][0] else 0))
        if worst_ratio:
            print("highest ratio: %s  %.2f (%.2f s vs %.2f s)" % (
                worst_ratio[1][0], worst_ratio[0], worst_ratio[1][2][0], worst_ratio[1][1][0]))
        print("peak memory: %s  %.1f MB" % (heaviest[0], heaviest[2][1]))
        outcomes = {}
        for r in rows:
            key = r[2][2].split(":")[0] if r[2][2].startswith("exit 1") else r[2][2]
            key = r[2][2][:60] if r[2][2].startswith("exit 1") else key
            outcomes[key] = outcomes.get(key, 0) + 1
        print("outcomes:")
        for key, count in sorted(outcomes.items(), key=lambda kv: -kv[1]):
            print("  %5d  %s" % (count, key))
        missed = [r for r in rows if not r[4]]
        print("goal (<= max(2 x pdftotext, 5 s), < 300 MB): %s" % ("met" if not missed else "%d missed" % len(missed)))
        for r in missed:
            print("  MISS %s: %.2f s (goal %.2f s), %.1f MB, %s" % (r[0], r[2][0], r[3], r[2][1], r[2][2]))
        return 0 if not missed else 1
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
