#!/usr/bin/env python3
"""Every velumo-cli command over every file of the corpora, over crafted and mutated files, with bad
command lines and bad output targets, killed saves and (as root) a full disk; run by hand, never in CI:

    python3 tests/sweep/sweep.py [--build build/sanitize] [--jobs 6] [--quick]

It counts what must never happen and prints the table, then each case that happened:
  signals        a run ended by a signal (a crash, or a sanitizer's abort)
  sanitizer      a sanitizer's report on standard error
  hangs          a run that did not end within its time
  fewer pages    a written PDF with fewer pages than mutool finds in the input (for the command)
  unsafe writes  a target that is no regular file written or replaced, a failed write that changed
                 the old file, a file replaced in place (same inode), a lost mode or link
  english        a failure whose first line on standard error is not Turkish
  killed saves   a target left neither the old file nor a complete new one; temporaries left after
                 the next save
Exit status 0 when every count is 0.
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import re
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SHARED = ROOT.parent / "shared"
TIMEOUT = 120

# Counted per category: the cases, as text.
problems = {name: [] for name in ("signals", "sanitizer", "hangs", "fewer pages", "unsafe writes", "english",
                                  "killed saves")}
runs = 0
runs_lock = threading.Lock()


def mutool():
    found = sorted(Path("/opt/velumo-deps").glob("*/bin/mutool")) + sorted(
        (Path.home() / ".cache/velumo-deps").glob("*/bin/mutool"))
    return str(found[-1]) if found else shutil.which("mutool")


MUTOOL = mutool()


def mutool_pages(path, password=""):
    """The pages MuPDF's own tool finds (a tree's claimed /Count aside), or None when it finds none."""
    args = [MUTOOL, "show"] + (["-p", password] if password else []) + [str(path), "pages"]
    try:
        out = subprocess.run(args, capture_output=True, text=True, errors="replace", timeout=120).stdout
    except subprocess.TimeoutExpired:
        return None
    found = len(re.findall(r"^page \d+ = ", out, re.M))
    return found or None


# --- the inputs ---------------------------------------------------------------------------------

def corpus_files():
    """(path, password) of every PDF of the corpora."""
    passwords = {}
    manifest = SHARED / "corpus/MANIFEST.tsv"
    for line in manifest.read_text(encoding="utf-8").splitlines()[1:]:
        cols = line.split("\t")
        if len(cols) > 7 and cols[7].startswith("user="):
            passwords[cols[0]] = cols[7].split()[0][len("user="):]
    files = [(p, passwords.get(str(p.relative_to(SHARED / "corpus")), "")) for p in
             sorted((SHARED / "corpus").rglob("*.pdf"))]
    fixtures = {"enc-aes256-kullanici-sahip.pdf": "kullanici"}
    files += [(p, fixtures.get(p.name, "")) for p in sorted((SHARED / "fixtures-tr").rglob("*.pdf"))]
    return files


def crafted_files(build, work):
    out = subprocess.run([str(build / "tests/sweep/velumo_crafted_files"), str(work / "crafted")],
                         capture_output=True, text=True, check=True).stdout
    return [Path(line) for line in out.splitlines()]


def mutants(sources, work, per_file, seed):
    """Damaged copies: a byte changed, an object header broken, a cut, a run of zeros."""
    rng = random.Random(seed)
    folder = work / "mutants"
    folder.mkdir()
    made = []
    for source in sources:
        data = source.read_bytes()
        headers = [m.start() for m in re.finditer(rb"\d+ 0 obj", data)]
        for k in range(per_file):
            b = bytearray(data)
            kind = k % 4
            if kind == 0:
                at = rng.randrange(len(b))
                b[at] = rng.randrange(256)
            elif kind == 1 and headers:  # "14 0 obj" becomes "14 0 \xa9bj"
                at = rng.choice(headers)
                b[at + data[at:].find(b"obj")] = 0xA9
            elif kind == 2:
                del b[rng.randrange(len(b) // 4, len(b)):]
            else:
                at = rng.randrange(len(b))
                b[at:at + 16] = bytes(min(16, len(b) - at))
            path = folder / f"{source.stem}-{k:03d}.pdf"
            path.write_bytes(bytes(b))
            made.append(path)
    return made


def noise_png(path, width, height):
    rows = b"".join(b"\0" + os.urandom(width * 3) for _ in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                     chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


# --- running velumo-cli ---------------------------------------------------------------------------

SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:")
ENGLISH = re.compile(r"\b(the|not|no|cannot|can't|failed|error|invalid|warning|unknown|such|file|directory|denied|"
                     r"permission|space|device|unable|missing|bad|expected)\b", re.I)


def english(line):
    """A first line that is a library's English: its words outside any path or quoted value."""
    if line.startswith("(process:") or "VIPS-" in line or line.startswith(("MuPDF", "Qt", "QPainter", "warning")):
        return True
    words = " ".join(token for token in line.split() if "/" not in token and "." not in token.strip(".:"))
    return bool(ENGLISH.search(words))


def run(cli, args, env, label, timeout=TIMEOUT):
    """Runs velumo-cli and counts what went wrong; returns (exit status, stderr)."""
    global runs
    with runs_lock:
        runs += 1
    try:
        done = subprocess.run([cli] + args, env=env, capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        problems["hangs"].append(label)
        return None, ""
    err = done.stderr.decode("utf-8", "replace")
    if done.returncode < 0:
        problems["signals"].append(f"{label}: signal {-done.returncode}")
    if SANITIZER.search(err):
        problems["sanitizer"].append(f"{label}: {SANITIZER.search(err).group(0)}")
    first = err.splitlines()[0] if err.strip() else ""
    if done.returncode in (1, 2) and english(first):
        problems["english"].append(f"{label}: {first}")
    return done.returncode, err


def environment(build, password=""):
    env = dict(os.environ)
    env.update({"QT_QPA_PLATFORM": "offscreen", "VELUMO_CERT_PASSWORD": "", "VELUMO_PASSWORD": password,
                "VELUMO_NEW_PASSWORD": "yeni",
                "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1",
                "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"})
    return env


# Each command: (name, arguments after FILE, what it writes: None, "pdf", "file" or "dir", page change).
def commands(image, cert, pages):
    last = str(max(pages, 1))
    order = ",".join(str(p) for p in range(max(pages, 1), 0, -1)) if pages <= 500 else "1"
    rect = ["--page", "1", "--rect", "50,50,300,300"]
    return [
        ("info", [], None, 0), ("info", ["--json"], None, 0), ("words", ["--page", "1"], None, 0),
        ("search", ["a"], None, 0), ("paragraph", ["--page", "1", "--at", "100,100"], None, 0),
        ("replace-paragraph", ["--page", "1", "--at", "100,100", "--text", "Değişti"], "pdf", 0),
        ("rotate", ["--delta", "90"], "pdf", 0), ("delete-pages", ["--pages", last], "pdf", -1),
        ("insert-blank", ["--page", "1"], "pdf", 1), ("duplicate", ["--page", "1"], "pdf", 1),
        ("reorder", ["--order", order], "pdf", 0), ("crop", ["--page", "1", "--rect", "10,10,200,200"], "pdf", 0),
        ("extract", ["--ranges", "1"], "pdf", None), ("highlight", rect, "pdf", 0), ("underline", rect, "pdf", 0),
        ("strike", rect, "pdf", 0), ("note", ["--page", "1", "--at", "60,60", "--text", "Not"], "pdf", 0),
        ("text-box", rect + ["--text", "Şükrü"], "pdf", 0), ("image", rect + ["--image", str(image)], "pdf", 0),
        ("rect", rect, "pdf", 0), ("ink", ["--page", "1", "--points", "10,10;50,80;90,20"], "pdf", 0),
        ("redact", rect, "pdf", 0), ("add-field", rect, "pdf", 0),
        ("add-checkbox", ["--page", "1", "--at", "80,80"], "pdf", 0),
        ("set-field", ["--page", "1", "--xref", "1", "--value", "x"], "pdf", 0),
        ("delete-annot", ["--page", "1", "--xref", "1"], "pdf", 0),
        ("export-png", ["--page", "1"], "file", None), ("export-png-all", [], "dir", None),
        ("export-text", [], "file", None), ("export-docx", [], "file", None), ("print-pdf", [], "pdf", None),
        ("compress", [], "pdf", 0), ("ocr", [], "pdf", 0), ("watermark", ["--text", "GİZLİ"], "pdf", 0),
        ("header-footer", ["--header", "{n}/{toplam}"], "pdf", 0), ("protect", [], "pdf", 0),
        ("unprotect", [], "pdf", 0), ("set-metadata", ["--title", "Başlık"], "pdf", 0),
        ("sign", ["--cert", str(cert)], "pdf", 0),
    ]


def sweep_file(cli, build, path, password, work, image, cert, quick):
    """Every command over one file, in a folder of its own."""
    folder = Path(tempfile.mkdtemp(dir=work))
    pages = mutool_pages(path, password)
    env = environment(build, password)
    for name, extra, writes, change in commands(image, cert, pages or 1):
        if quick and name in ("ocr", "export-png-all", "compress"):
            continue
        if name == "ocr" and (pages or 0) > 20:
            continue
        out = folder / ("cikti" + (".png" if name == "export-png" else ".docx" if name == "export-docx" else
                                   ".txt" if name == "export-text" else "" if writes == "dir" else ".pdf"))
        args = [name, str(path)] + extra + (["-o", str(out)] if writes else [])
        label = f"{path.name} {name}"
        status, _ = run(cli, args, env, label, timeout=600 if name == "ocr" else TIMEOUT)
        if status == 0 and writes == "pdf" and pages is not None and change is not None:
            written = mutool_pages(out, password)
            if written is None:  # protected anew
                written = mutool_pages(out, "yeni")
            if written is not None and written < pages + change:
                problems["fewer pages"].append(f"{label}: {written} pages, mutool reads {pages} in the input")
        if out.is_dir():
            shutil.rmtree(out)
        elif out.exists():
            out.unlink()
    shutil.rmtree(folder, ignore_errors=True)


# --- command lines, targets, kills, a full disk ----------------------------------------------------

def bad_command_lines(cli, build, sample):
    env = environment(build)
    s = str(sample)
    x = ["-o", "x"]
    lines = [[], ["sil"], ["--yardim"], ["info"], ["info", s, s], ["rotate", s], ["rotate", s, "--delta", "45"] + x,
             ["rotate", s, "--delta"], ["rotate", s, "--delta", "90", "-o"], ["extract", s, "--ranges", ""] + x,
             ["extract", s, "--ranges", "0"] + x, ["extract", s, "--ranges", "1-"] + x,
             ["duplicate", s, "--page", "abc"] + x, ["duplicate", s, "--page", "99999999999"] + x,
             ["crop", s, "--page", "1", "--rect", "1,2,3"] + x, ["crop", s, "--page", "1", "--rect", "nan,0,1,1"] + x,
             ["ink", s, "--page", "1", "--points", ";;"] + x, ["text-box", s, "--page", "1", "--rect", "0,0,9,9"] + x,
             ["watermark", s, "--text", "A", "--size", "1000"] + x, ["header-footer", s, "--size", "-1"] + x,
             ["protect", s, "--allow", "yazdir"] + x, ["compress", s, "--level", "en"] + x,
             ["ocr", s, "--lang", "xx"] + x, ["reorder", s, "--order", "1,1"] + x,
             ["check-update", "--base", "javascript:1"], ["open-target", ""], ["compare", s]]
    for args in lines:
        status, err = run(cli, args, env, "command line " + " ".join(args))
        if status not in (1, 2) and args not in ([], ["open-target", ""]):
            problems["unsafe writes" if status == 0 and "-o" in args else "english"].append(
                f"command line {' '.join(args)}: exit {status}")


def bad_targets(cli, build, sample, work, cert):
    """Every writing command against targets that are no regular file, and through links."""
    env = environment(build)
    folder = work / "hedefler"
    folder.mkdir()
    (folder / "klasor").mkdir()
    (folder / "klasore-bag").symlink_to(folder / "klasor")
    os.mkfifo(folder / "kanal")
    writing = [["rotate", str(sample), "--delta", "90"], ["extract", str(sample), "--ranges", "1"], ["new-blank"],
               ["export-png", str(sample), "--page", "1"], ["export-docx", str(sample)], ["export-text", str(sample)],
               ["print-pdf", str(sample)], ["compress", str(sample)], ["sign", str(sample), "--cert", str(cert)],
               ["from-images", str(work / "kucuk.png")]]
    for command in writing:
        for target in ["/dev/null", "/dev/full", folder / "klasor", folder / "klasore-bag", folder / "kanal", "",
                       str(folder / "yok") + "/"]:
            before = os.lstat(target) if target and os.path.lexists(target) else None
            status, _ = run(cli, command + ["-o", str(target)], env, f"{command[0]} -o '{target}'")
            after = os.lstat(target) if target and os.path.lexists(target) else None
            changed = (before is None) != (after is None) or (before and (before.st_ino, before.st_mode) !=
                                                              (after.st_ino, after.st_mode))
            if status != 1 or changed:
                problems["unsafe writes"].append(f"{command[0]} -o '{target}': exit {status}")
        for beside in ("/dev/null.png", "/dev/null.docx", "/dev/full.png", "/dev/full.docx",
                       str(folder / "klasor.png")):
            if os.path.exists(beside):
                problems["unsafe writes"].append(f"{command[0]} wrote {beside}")
                os.unlink(beside)
        # Through a link to a private file: the file is replaced, the link stays, the mode too.
        extension = {"export-png": ".png", "export-docx": ".docx", "export-text": ".txt"}.get(command[0], ".pdf")
        real = folder / ("gizli" + extension)
        real.write_bytes(b"eski")
        real.chmod(0o600)
        link = folder / ("bag" + extension)
        if link.is_symlink():
            link.unlink()
        link.symlink_to(real)
        inode = real.stat().st_ino
        status, _ = run(cli, command + ["-o", str(link)], env, f"{command[0]} -o link")
        st = real.stat()
        if status != 0 or not link.is_symlink() or stat.S_IMODE(st.st_mode) != 0o600 or st.st_ino == inode:
            problems["unsafe writes"].append(f"{command[0]} through a link: exit {status}, mode {oct(st.st_mode)}")
        if os.geteuid() == 0:  # a link another user planted is not followed
            victim = folder / "kurban.txt"
            victim.write_text("dokunma")
            planted = folder / ("tuzak" + extension)
            if planted.is_symlink():
                planted.unlink()
            planted.symlink_to(victim)
            os.lchown(planted, 1, 1)
            status, _ = run(cli, command + ["-o", str(planted)], env, f"{command[0]} -o planted link")
            if status != 1 or victim.read_text() != "dokunma":
                problems["unsafe writes"].append(f"{command[0]} followed another user's link: exit {status}")


def full_disk(cli, build, big, work, cert):
    """As root: every save command onto a file system with too little room keeps the old file."""
    if os.geteuid() != 0:
        print("full disk: skipped (needs root to mount a small file system)")
        return
    env = environment(build)
    mount = work / "dolu"
    mount.mkdir()
    size = big.stat().st_size
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size // 1024 + 400}k", "tmpfs", str(mount)], check=True)
    try:
        old = mount / "eski.pdf"
        old.write_bytes(big.read_bytes()[: size // 2])
        old.chmod(0o600)
        filler = mount / "dolgu"
        with open(filler, "wb") as f:
            try:
                while True:
                    f.write(b"\0" * 65536)
            except OSError:
                pass
        os.truncate(filler, max(0, filler.stat().st_size - 200 * 1024))  # 200 KB free
        digest = hashlib.sha256(old.read_bytes()).hexdigest()
        for command in [["rotate", str(big), "--delta", "90"], ["extract", str(big), "--ranges", "1-20"],
                        ["print-pdf", str(big)], ["export-docx", str(big)], ["compress", str(big)],
                        ["watermark", str(big), "--text", "A"], ["sign", str(big), "--cert", str(cert)]]:
            target = old if command[0] != "export-docx" else mount / "eski.docx"
            status, _ = run(cli, command + ["-o", str(target)], env, f"{command[0]} onto a full disk")
            if command[0] == "export-docx":
                if status != 1 or target.exists():
                    problems["unsafe writes"].append(f"export-docx onto a full disk: exit {status}")
                continue
            if status != 1 or hashlib.sha256(old.read_bytes()).hexdigest() != digest:
                problems["unsafe writes"].append(f"{command[0]} onto a full disk: exit {status}, old file changed")
        left = [p.name for p in mount.iterdir() if p.name not in ("eski.pdf", "dolgu")]
        if left:
            problems["unsafe writes"].append(f"left on the full disk: {left}")
    finally:
        subprocess.run(["umount", str(mount)])


def killed_saves(cli, build, work, kills):
    """Saves killed at random moments leave the old file or a complete new one; the next save
    removes the temporaries they left."""
    if kills <= 0:
        return
    env = environment(build)
    folder = work / "oldurulen"
    folder.mkdir()
    pictures = []
    for k in range(3):
        pictures.append(folder / f"gurultu{k}.png")
        noise_png(pictures[-1], 3000, 2500)
    big = folder / "buyuk.pdf"
    run(cli, ["from-images"] + [str(p) for p in pictures * 2] + ["-o", str(big)], env, "making the big file")
    target = folder / "hedef.pdf"
    shutil.copy(big, target)
    old = hashlib.sha256(target.read_bytes()).hexdigest()
    started = time.monotonic()
    run(cli, ["rotate", str(big), "--delta", "90", "-o", str(folder / "sure.pdf")], env, "timing a save")
    duration = time.monotonic() - started
    new_pages = mutool_pages(big)
    rng = random.Random(7)
    left = 0  # kills that left a temporary (the next run's first write removes it)
    for k in range(kills):
        process = subprocess.Popen([cli, "rotate", str(big), "--delta", "90", "-o", str(target)], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0, duration))
        process.send_signal(signal.SIGKILL)
        process.wait()
        left += any(p.name.endswith(".melvadoc.tmp") for p in folder.iterdir())
        digest = hashlib.sha256(target.read_bytes()).hexdigest()
        if digest != old and (mutool_pages(target) != new_pages or
                              subprocess.run(["qpdf", "--check", str(target)], capture_output=True).returncode != 0):
            problems["killed saves"].append(f"kill {k}: the target is neither the old file nor a whole new one")
        old = digest
    run(cli, ["rotate", str(big), "--delta", "90", "-o", str(target)], env, "the save after the kills")
    still = [p.name for p in folder.iterdir() if p.name.endswith(".melvadoc.tmp")]
    print(f"killed saves: {kills} kills, {left} left a temporary, {len(still)} remain after the next save")
    if still:
        problems["killed saves"].append(f"temporaries after the next save: {still}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build/sanitize"), help="the build whose velumo-cli runs")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("VELUMO_TEST_JOBS", os.cpu_count() or 2)))
    parser.add_argument("--mutants", type=int, default=40, help="mutants of each of a few files")
    parser.add_argument("--kills", type=int, default=100, help="saves killed halfway")
    parser.add_argument("--quick", action="store_true", help="the corpus without OCR, compression, all-page PNGs")
    options = parser.parse_args()
    build = Path(options.build).resolve()
    cli = str(build / "src/cli/velumo-cli")
    if not MUTOOL:
        sys.exit("mutool not found (scripts/setup.sh builds it with MuPDF)")

    with tempfile.TemporaryDirectory(prefix="velumo-sweep-") as temp:
        work = Path(temp)
        image = work / "kucuk.png"
        noise_png(image, 40, 30)
        cert = SHARED / "fixtures-tr/certs/imza-selfsigned-bos-sifre.p12"
        corpus = corpus_files()
        crafted = crafted_files(build, work)
        sample = SHARED / "fixtures-tr/lo-rapor.pdf"
        sources = [SHARED / "corpus" / name for name in ("rotated/apex-20p-rot-all.pdf", "forms/libreoffice-form.pdf",
                                                         "outlines/pdflatex-outline.pdf", "text/latex-minimal.pdf")]
        mutated = mutants(sources, work, options.mutants, seed=33)
        inputs = corpus + [(p, "") for p in crafted if p.suffix == ".pdf"] + [(p, "") for p in mutated]
        print(f"{len(corpus)} corpus files, {len([p for p in crafted if p.suffix == '.pdf'])} crafted, "
              f"{len(mutated)} mutants; velumo-cli of {build}")
        started = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            for future in [pool.submit(sweep_file, cli, build, path, password, work, image, cert, options.quick)
                           for path, password in inputs]:
                future.result()
        for picture in (p for p in crafted if p.suffix == ".png"):
            run(cli, ["from-images", str(picture), "-o", str(work / "resim.pdf")], environment(build), picture.name)
        bad_command_lines(cli, build, sample)
        bad_targets(cli, build, sample, work, cert)
        full_disk(cli, build, SHARED / "corpus/large/freeculture-352p.pdf", work, cert)
        killed_saves(cli, build, work, options.kills)
        print(f"{runs} runs in {time.monotonic() - started:.0f} s")

    width = max(len(name) for name in problems)
    for name, cases in problems.items():
        print(f"  {name:<{width}}  {len(cases)}")
    for name, cases in problems.items():
        for case in cases:
            print(f"{name}: {case}")
    sys.exit(0 if not any(problems.values()) else 1)


if __name__ == "__main__":
    main()
