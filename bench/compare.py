#!/usr/bin/env python3
"""Every benchmark of the program beside the tools it is measured against, in one run.

Run through bench/run.sh, which finds the build and MuPDF. Whole processes are timed against whole
processes: velumo-cli beside mutool, poppler's tools, qpdf, Ghostscript and tesseract on the same
files, each pair run in turn (interleaved) and the medians compared. The window's figures come
from velumo_window_bench and velumo_scroll_bench, which compare in-process work with in-process
work. Peak memory is each process's largest resident set (wait4). Outputs go to a tmpfs folder
where there is one, so the disk's syncing is not what is measured.

The documents: the shared corpus's 352-page book twelve times over (every copy its own objects,
`mutool merge`), cut to 100, 1,000 and 4,000 pages with object streams (`qpdf`), made once.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def parse():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", required=True)
    p.add_argument("--mupdf", required=True)
    p.add_argument("--shared", required=True)
    p.add_argument("--runs", type=int, default=5, help="pairs per measure (default 5)")
    p.add_argument("--heavy-runs", type=int, default=3, help="pairs for the whole-document exports (default 3)")
    p.add_argument("--only", default="", help="run only the measures whose name contains this")
    return p.parse_args()


class Runner:
    def __init__(self, args):
        self.args = args
        self.cli = os.path.join(args.build, "src/cli/velumo-cli")
        self.mutool = os.path.join(args.mupdf, "bin/mutool")
        self.work = os.path.join(tempfile.gettempdir(), "velumo-bench")
        os.makedirs(self.work, exist_ok=True)
        shm = "/dev/shm"
        self.out = tempfile.mkdtemp(prefix="velumo-bench-", dir=shm if os.path.isdir(shm) else self.work)
        self.rows = []

    # --- documents -----------------------------------------------------------------------------
    def books(self):
        source = os.path.join(self.args.shared, "corpus/large/freeculture-352p.pdf")
        merged = os.path.join(self.work, "book-x12.pdf")
        if not os.path.exists(merged):
            subprocess.run([self.mutool, "merge", "-o", merged] + [source] * 12, check=True, capture_output=True)
        books = {}
        for pages in (100, 1000, 4000):
            path = os.path.join(self.work, "book-%d.pdf" % pages)
            if not os.path.exists(path):
                subprocess.run(["qpdf", "--empty", "--pages", merged, "1-%d" % pages, "--",
                                "--object-streams=generate", path], check=True)
            books[pages] = path
        return books

    # --- timing --------------------------------------------------------------------------------
    @staticmethod
    def once(command, env=None):
        """Wall time in ms and peak resident set in MB of one whole process (a list, or a shell
        pipeline as one string, whose memory is not counted)."""
        start = time.perf_counter()
        shell = isinstance(command, str)
        process = subprocess.Popen(command, shell=shell, executable="/bin/bash" if shell else None,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=dict(os.environ, **(env or {})))
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = (time.perf_counter() - start) * 1000
        if os.waitstatus_to_exitcode(status) != 0:
            raise RuntimeError("failed: %s" % (command if shell else " ".join(command)))
        return elapsed, (None if shell else usage.ru_maxrss / 1024)

    def pair(self, name, ours, theirs, tool, target=None, runs=None, before=None, env=None):
        if self.args.only and self.args.only not in name:
            return None
        ours_t, ours_m, theirs_t, theirs_m = [], [], [], []
        for _ in range(runs or self.args.runs):
            for command, times, memory in ((ours, ours_t, ours_m), (theirs, theirs_t, theirs_m)):
                if before:
                    before()
                t, m = self.once(command, env)
                times.append(t)
                memory.append(m)
        row = {"name": name, "tool": tool, "ours": statistics.median(ours_t), "theirs": statistics.median(theirs_t),
               "ours_mb": max(ours_m) if ours_m[0] is not None else None,
               "theirs_mb": max(theirs_m) if theirs_m[0] is not None else None, "target": target}
        self.rows.append(row)
        self.show(row)
        return row

    def figure(self, name, value, unit, target=None):
        row = {"name": name, "value": value, "unit": unit, "target": target}
        self.rows.append(row)
        self.show(row)

    @staticmethod
    def show(row):
        if "value" in row:
            print("%-46s %10.1f %-4s %s" % (row["name"], row["value"], row["unit"], row["target"] or ""), flush=True)
            return
        mb = lambda v: "%7.0f" % v if v is not None else "      -"
        print("%-46s %10.1f %10.1f %6.2f  %s %s  %-22s %s" % (row["name"], row["ours"], row["theirs"], row["ours"] / row["theirs"],
                                                          mb(row["ours_mb"]), mb(row["theirs_mb"]), row["tool"], row["target"] or ""), flush=True)

    def folder(self, name):
        path = os.path.join(self.out, name)
        def empty():
            shutil.rmtree(path, ignore_errors=True)
            os.makedirs(path)
        empty()
        return path, empty

    # --- the measures --------------------------------------------------------------------------
    def run(self):
        books = self.books()
        cli, mutool, out = self.cli, self.mutool, self.out
        print("%-46s %10s %10s %6s  %7s %7s  %-22s %s" % ("", "velumo ms", "other ms", "ratio", "vel MB", "oth MB", "other", "must hold"))
        for pages, book in books.items():
            self.pair("open + page 1 as PNG, %d pages" % pages,
                      [cli, "export-png", book, "--page", "1", "-o", out + "/v.png"],
                      [mutool, "draw", "-q", "-r", "144", "-o", out + "/m.png", book, "1"], "mutool draw", "<= 1.0")
        one_page = os.path.join(self.args.shared, "corpus/text/latex-minimal.pdf")
        self.pair("info, 1 page", [cli, "info", one_page], [mutool, "pages", one_page], "mutool pages", "<= 2.0")
        for pages, book in books.items():
            self.pair("info, %d pages" % pages, [cli, "info", book], [mutool, "pages", book], "mutool pages", "<= 1.5")
        for pages, book in books.items():
            self.pair("words --page 50, %d pages" % pages, [cli, "words", book, "--page", "50"],
                      [mutool, "draw", "-q", "-F", "stext", "-o", "/dev/null", book, "50"], "mutool draw -F stext", "<= 1.5")
        book = books[1000]
        self.pair("search, 1000 pages", [cli, "search", book, "culture"],
                  "%s draw -q -F txt -o - %s | grep -ci culture" % (mutool, book), "mutool txt | grep", "<= 1.0")
        self.pair("search, 1000 pages", [cli, "search", book, "culture"],
                  "pdftotext %s - | grep -ci culture" % book, "pdftotext | grep")
        self.pair("export-text, 1000 pages", [cli, "export-text", book, "-o", out + "/v.txt"],
                  [mutool, "draw", "-q", "-F", "txt", "-o", out + "/m.txt", book], "mutool draw -F txt")
        self.pair("export-text, 1000 pages", [cli, "export-text", book, "-o", out + "/v.txt"],
                  ["pdftotext", book, out + "/p.txt"], "pdftotext")
        png_v, empty_v = self.folder("png-velumo")
        png_m, empty_m = self.folder("png-mutool")
        def empty_both():
            empty_v()
            empty_m()
        self.pair("export-png-all, 1000 pages, every CPU", [cli, "export-png-all", book, "-o", png_v],
                  [mutool, "draw", "-q", "-r", "144", "-o", png_m + "/sayfa-%03d.png", book], "mutool draw",
                  "memory <= 2x", self.args.heavy_runs, empty_both)
        self.pair("export-png-all, 1000 pages, taskset 0,1", ["taskset", "-c", "0,1", cli, "export-png-all", book, "-o", png_v],
                  ["taskset", "-c", "0,1", mutool, "draw", "-q", "-r", "144", "-o", png_m + "/sayfa-%03d.png", book],
                  "mutool draw", "<= 0.6", self.args.heavy_runs, empty_both)
        self.pair("export-png-all, 1000 pages, pdftoppm", [cli, "export-png-all", book, "-o", png_v],
                  ["pdftoppm", "-png", "-r", "144", book, png_m + "/sayfa"], "pdftoppm", None, self.args.heavy_runs, empty_both)
        self.pair("save, 1000 pages", [cli, "set-metadata", book, "--title", "Kaydedildi", "-o", out + "/v.pdf"],
                  ["qpdf", book, "--object-streams=generate", out + "/q.pdf"], "qpdf")
        self.pair("save, 1000 pages", [cli, "set-metadata", book, "--title", "Kaydedildi", "-o", out + "/v.pdf"],
                  [mutool, "clean", "-ggg", "-z", book, out + "/m.pdf"], "mutool clean -ggg -z")
        rotated = {}
        for pages in (1000, 4000):
            rotated[pages] = self.pair("rotate every page, %d pages" % pages,
                                       [cli, "rotate", books[pages], "--delta", "90", "-o", out + "/v.pdf"],
                                       ["qpdf", books[pages], "--rotate=+90", out + "/q.pdf"], "qpdf --rotate")
        if rotated[1000] and rotated[4000]:
            self.figure("rotate: 4000 pages as a multiple of 1000", rotated[4000]["ours"] / rotated[1000]["ours"], "x", "<= 4.5")
        self.pair("export-docx, 100 pages", [cli, "export-docx", books[100], "-o", out + "/v.docx"],
                  [mutool, "convert", "-F", "docx", "-o", out + "/m.docx", books[100]], "mutool convert -F docx")
        images = os.path.join(self.args.shared, "corpus/images/firefox-large-raw-smask.pdf")
        self.pair("compress (orta), image-heavy file", [cli, "compress", images, "--level", "orta", "-o", out + "/v.pdf"],
                  ["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/ebook", "-o", out + "/g.pdf", images],
                  "gs pdfwrite /ebook")
        scan = os.path.join(self.args.shared, "fixtures-tr/scan-1sayfa.pdf")
        self.pair("OCR, one scanned page", [cli, "ocr", scan, "--lang", "tur+eng", "-o", out + "/v.pdf"],
                  "pdftoppm -r 300 -png -singlefile %s %s/page && tesseract %s/page.png %s/t -l tur+eng pdf" % (scan, out, out, out),
                  "pdftoppm + tesseract", None, self.args.heavy_runs, None, {"OMP_THREAD_LIMIT": "1"})
        self.window(books)

    def window(self, books):
        bench = os.path.join(self.args.build, "bench")
        for pages in (1000, 4000):
            if self.args.only and self.args.only not in "window %d" % pages:
                continue
            result = subprocess.run([os.path.join(bench, "velumo_window_bench"), "--pdf", books[pages], "--runs", str(self.args.runs)],
                                    capture_output=True, text=True, check=True)
            figures = {line.split()[0]: [float(v) for v in line.split()[1:]] for line in result.stdout.splitlines() if line.strip()}
            ours, mupdf = figures["open"]
            self.rows.append({"name": "window: open to page 1, %d pages" % pages, "tool": "MuPDF in process",
                              "ours": ours, "theirs": mupdf, "ours_mb": None, "theirs_mb": None, "target": None})
            self.show(self.rows[-1])
            self.figure("window: Enter to repaint, %d pages" % pages, figures["edit"][0], "ms", "<= 300")
            self.figure("window: Ctrl+Z to repaint, %d pages" % pages, figures["undo"][0], "ms", "<= 300")
            self.figure("window: first search hit, %d pages" % pages, figures["search_first_hit"][0], "ms",
                        "<= 500" if pages == 4000 else None)
            self.figure("window: longest wait while searching, %d pages" % pages, figures["search_longest_wait"][0], "ms")
        if not self.args.only or self.args.only in "window scroll":
            result = subprocess.run([os.path.join(bench, "velumo_scroll_bench"), "--pdf", books[4000]],
                                    capture_output=True, text=True, check=True)
            for line in result.stdout.splitlines():
                if line.startswith("resident at most while scrolling"):
                    self.figure("window: resident while scrolling 4000 pages", float(line.split()[-1]), "MB", "<= 400")

    def close(self):
        shutil.rmtree(self.out, ignore_errors=True)


def main():
    runner = Runner(parse())
    try:
        runner.run()
    finally:
        runner.close()


if __name__ == "__main__":
    sys.exit(main())
