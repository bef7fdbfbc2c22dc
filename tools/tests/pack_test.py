#!/usr/bin/env python3
"""pack and unpack: the committed sample bundles are what `qorel pack` makes
of examples/bundle/, and folders survive a pack/unpack round trip byte for
byte, plain and zlib, except past a zero byte (the documented limit)."""

import json
import os
import random
import tempfile
import zlib

from support import Checks, arguments, run

# File contents that JSON escaping and the zlib writer must carry unchanged.
TRICKY = {
    "quotes.json": b'{"Key": "say \\"hi\\"", "Path": "C:\\\\dir\\\\file"}\n',
    "controls.json": b"{\r\n\t\"Key\": \"a\x01b\x1fc\x7f\"\r\n}",
    "unicode.json": "{\"Key\": \"Bitte w\u00e4hlen \u2014 \u4e2d\u6587 \U0001F3AC \u2028\"}".encode(),
    "invalid_utf8.json": b'{"Key": "\xff\xfe\xc3"}',
    "empty.json": b"",
    "notes.txt": b"not a template, still an entry\n",
}


def write_folder(path, files):
    os.makedirs(path, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


def read_folder(path):
    out = {}
    for name in os.listdir(path):
        with open(os.path.join(path, name), "rb") as f:
            out[name] = f.read()
    return out


def compressible(size):
    """Text with long repeats and far matches, then random bytes."""
    rng = random.Random(7)
    words = [b"Settings", b"Items", b"DisplayName", b"Extension", b"\"Key\": "]
    parts, total = [], 0
    while total < size:
        part = rng.choice(words) * rng.randint(1, 300) + bytes([rng.randint(32, 126)])
        parts.append(part)
        total += len(part)
    return b"".join(parts) + bytes(rng.randint(0, 255) for _ in range(5000)).replace(b"\0", b"!")


def sample_is_fresh(opts, checks, tmp):
    """The plain sample is what pack writes, byte for byte; the zlib sample
    inflates to it (compressed bytes may differ between zlib versions)."""
    out = os.path.join(tmp, "sample.bundle.json")
    proc = run(opts.qorel, ["pack", "examples/bundle", "-o", out])
    with open(out, "rb") as f, open("examples/sample.bundle.json", "rb") as g:
        fresh, committed = f.read(), g.read()
    checks.check("fresh_sample.bundle.json", proc.returncode == 0 and fresh == committed,
                 "examples/sample.bundle.json is stale: run qorel pack examples/bundle "
                 "-o examples/sample.bundle.json")
    with open("examples/sample.bundle.zlib", "rb") as f:
        inflated = zlib.decompress(f.read())
    checks.check("fresh_sample.bundle.zlib", inflated == fresh,
                 "examples/sample.bundle.zlib is stale: run qorel pack examples/bundle "
                 "-o examples/sample.bundle.zlib --zlib")


def round_trips(opts, checks, tmp, label, files):
    src = os.path.join(tmp, label)
    write_folder(src, files)
    plain, packed = os.path.join(tmp, label + ".json"), os.path.join(tmp, label + ".zlib")
    # --force: these entries are about bytes, not all of them are JSON
    p1 = run(opts.qorel, ["pack", src, "-o", plain, "--force"])
    p2 = run(opts.qorel, ["pack", src, "-o", packed, "--zlib", "--force"])
    checks.check(f"{label}_pack", p1.returncode == 0 and p2.returncode == 0,
                 (p1.stderr + p2.stderr).decode())
    with open(plain, "rb") as f, open(packed, "rb") as g:
        text, stream = f.read(), g.read()
    checks.check(f"{label}_zlib_inflates", zlib.decompress(stream) == text)
    if label == "large":
        checks.check("large_compresses", len(stream) * 4 < len(text), f"{len(stream)} bytes")
    checks.check(f"{label}_plain_is_json",
                 set(json.loads(text.decode("utf-8", "surrogateescape"))) == set(files))
    for bundle in (plain, packed):
        out = os.path.join(tmp, label + "_out_" + os.path.basename(bundle))
        proc = run(opts.qorel, ["unpack", bundle, "-o", out])
        got = read_folder(out)
        checks.check(f"{label}_round_trip_{os.path.splitext(bundle)[1][1:]}",
                     proc.returncode == 0 and got == files,
                     f"differs: {[n for n in files if got.get(n) != files[n]]}")


def zero_byte_is_cut(opts, checks, tmp):
    src = os.path.join(tmp, "zero")
    write_folder(src, {"z.json": b'{"Key": "a\0b"}'})
    bundle = os.path.join(tmp, "zero.json")
    proc = run(opts.qorel, ["pack", src, "-o", bundle])
    checks.check("zero_byte_warns", proc.returncode == 0 and b"zero byte" in proc.stderr and
                 b"[zero-byte]" in proc.stderr, proc.stderr.decode())
    out = os.path.join(tmp, "zero_out")
    run(opts.qorel, ["unpack", bundle, "-o", out])
    checks.check("zero_byte_cut_on_unpack", read_folder(out) == {"z.json": b'{"Key": "a'})


def unsafe_names_refused(opts, checks, tmp):
    bundle = os.path.join(tmp, "evil.json")
    with open(bundle, "w") as f:
        json.dump({"../escape.json": "{}", "sub/dir.json": "{}", "ok.json": "{}"}, f)
    out = os.path.join(tmp, "evil_out")
    proc = run(opts.qorel, ["unpack", bundle, "-o", out])
    checks.check("unsafe_names_refused", proc.returncode == 1 and
                 read_folder(out) == {"ok.json": b"{}"} and
                 not os.path.exists(os.path.join(tmp, "escape.json")), proc.stderr.decode())


def broken_json_refused(opts, checks, tmp):
    """pack runs lint's checks: broken JSON stops it (nothing written) unless
    --force; warnings are printed and do not stop it."""
    src = "tools/tests/fixtures/lint/broken_tables"
    out = os.path.join(tmp, "broken.json")
    refused = run(opts.qorel, ["pack", src, "-o", out])
    err = refused.stderr.decode()
    checks.check("pack_refuses_broken_json", refused.returncode == 1 and
                 not os.path.exists(out) and "[broken-strings]" in err and
                 "[broken-ffqo]" in err and "strings.json:3:3:" in err, err)
    forced = run(opts.qorel, ["pack", src, "-o", out, "--force"])
    checks.check("pack_force_writes", forced.returncode == 0 and os.path.exists(out),
                 forced.stderr.decode())
    warned = run(opts.qorel, ["pack", "tools/tests/fixtures/lint/translations", "-o", out])
    checks.check("pack_warns_and_packs", warned.returncode == 0 and
                 b"[missing-translation]" in warned.stderr, warned.stderr.decode())


def usage_errors(opts, checks, tmp):
    missing = run(opts.qorel, ["pack", os.path.join(tmp, "no_such_dir"), "-o", "x.json"])
    checks.check("pack_not_a_folder", missing.returncode == 2)
    no_output = run(opts.qorel, ["unpack", "examples/sample.bundle.json"])
    checks.check("unpack_needs_output", no_output.returncode == 2)


def main():
    opts = arguments(__doc__)
    checks = Checks()
    with tempfile.TemporaryDirectory() as tmp:
        sample_is_fresh(opts, checks, tmp)
        round_trips(opts, checks, tmp, "tricky", TRICKY)
        round_trips(opts, checks, tmp, "large", {"big.json": compressible(300000)})
        zero_byte_is_cut(opts, checks, tmp)
        unsafe_names_refused(opts, checks, tmp)
        broken_json_refused(opts, checks, tmp)
        usage_errors(opts, checks, tmp)
    checks.finish()


if __name__ == "__main__":
    main()
