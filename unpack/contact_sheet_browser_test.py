#!/usr/bin/env python3
"""The contact sheet in a real browser: headless Chromium loads the page that
rgb565unpack writes for a series of a 16 x 16, a 480 x 320 and a 1-bit
ImageMagick picture, and every picture on it must have loaded, with its natural
size equal to the table's xsize x ysize, and be drawn at the zoom its card
states. A screenshot of the page is kept for a person to look at.

    contact_sheet_browser_test.py --build BUILD_DIR

Exits 0 when all holds, 1 when not, and 77 (skipped) without Chromium.
"""
import argparse
import html.parser
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

SKIPPED = 77

# Appended to a copy of the page, beside it, so that the page itself stays free
# of script: it writes what the browser made of every image into the document.
PROBE = """
<script>
window.addEventListener("load", () => {
  const lines = [];
  for (const img of document.images) {
    const box = img.getBoundingClientRect();
    const card = img.closest("section").id;
    lines.push([card, img.getAttribute("src"), img.complete, img.naturalWidth,
                img.naturalHeight, Math.round(box.width), Math.round(box.height)].join(" "));
  }
  const result = document.createElement("pre");
  result.id = "result";
  result.textContent = lines.join("\\n");
  document.body.appendChild(result);
});
</script>
"""


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def write_bmp(path, width, height, pixel):
    """A 24-bit BMP in the layout rgb565pack reads; pixel(x, y) gives (r, g, b),
    y = 0 at the top."""
    stride = (3 * width + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + bytes(stride - 3 * width))
    data = b"".join(rows)
    header = struct.pack("<2sIHHIIiiHHIIiiII", b"BM", 54 + len(data), 0, 0, 54, 40, width,
                         height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + data)


def chromium_command(chromium, profile):
    return [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
            "--no-first-run", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profile,
            "--virtual-time-budget=10000"]


class ResultParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.inside = False
        self.text = ""

    def handle_starttag(self, tag, attrs):
        self.inside = self.inside or (tag == "pre" and ("id", "result") in attrs)

    def handle_endtag(self, tag):
        if tag == "pre":
            self.inside = False

    def handle_data(self, data):
        if self.inside:
            self.text += data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    build = os.path.abspath(parser.parse_args().build)
    chromium = find_chromium()
    if chromium is None:
        print("skipped: Chromium is not installed (Debian: apt-get install chromium)")
        return SKIPPED

    work = os.path.join(build, "contact_sheet_browser")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "BMP_FILE"))
    os.makedirs(os.path.join(work, "BMP_DATA"))
    pictures = os.path.join(work, "BMP_FILE")
    write_bmp(os.path.join(pictures, "000.bmp"), 16, 16, lambda x, y: (x * 16, y * 16, 128))
    write_bmp(os.path.join(pictures, "001.bmp"), 480, 320,
              lambda x, y: ((x + y) & 255, (x ^ y) & 255, (x * y // 64) & 255))
    convert = shutil.which("convert")
    if convert and b"ImageMagick" in subprocess.run([convert, "-version"],
                                                    capture_output=True).stdout:
        # ImageMagick's plain command writes a two-colour logo as 1 bit per pixel.
        subprocess.run([convert, "-size", "40x20", "xc:white", "-fill", "black", "-draw",
                        "rectangle 10,5 29,14", os.path.join(pictures, "logo.png")], check=True)
        subprocess.run([convert, os.path.join(pictures, "logo.png"),
                        os.path.join(pictures, "002.bmp")], check=True)
        os.remove(os.path.join(pictures, "logo.png"))
    else:
        print("ImageMagick is not installed: the series has no 1-bit picture")

    if subprocess.run([os.path.join(build, "rgb565pack")], cwd=work,
                      stdout=subprocess.DEVNULL).returncode != 1:
        print("rgb565pack failed")
        return 1
    unpack = subprocess.run([os.path.join(build, "rgb565unpack")], cwd=work,
                            capture_output=True, text=True)
    print(unpack.stdout, end="")
    if unpack.returncode != 0:
        print("rgb565unpack failed: " + unpack.stderr)
        return 1

    with open(os.path.join(work, "BMP_DATA", "TABLE.BIN"), "rb") as f:
        table = f.read()
    sizes = {}
    for at in range(0, len(table), 16):
        number, xsize, ysize = struct.unpack_from("<HHH", table, at)
        sizes["%03d" % number] = (xsize, ysize)
    preview_folder = os.path.join(work, "BMP_PREVIEW")
    with open(os.path.join(preview_folder, "index.html"), encoding="utf-8") as f:
        page = f.read()
    zooms = dict(re.findall(r'id="picture-(\d{3})">.*?zoom (\d+):1', page, re.S))

    probe_page = os.path.join(preview_folder, "probe.html")
    with open(probe_page, "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", PROBE + "</body>"))
    with tempfile.TemporaryDirectory() as profile:
        dom = subprocess.run(chromium_command(chromium, profile) +
                             ["--dump-dom", "file://" + probe_page],
                             capture_output=True, text=True, timeout=120).stdout
    os.remove(probe_page)
    result = ResultParser()
    result.feed(dom)

    failures = []
    seen = set()
    for line in result.text.splitlines():
        card, src, complete, natural_w, natural_h, shown_w, shown_h = line.split()
        number = card[len("picture-"):]
        xsize, ysize = sizes[number]
        zoom = int(zooms[number])
        seen.add(src)
        print("%s: loaded %s, natural %s x %s, shown %s x %s at zoom %d" %
              (src, complete, natural_w, natural_h, shown_w, shown_h, zoom))
        if complete != "true" or (int(natural_w), int(natural_h)) != (xsize, ysize):
            failures.append("%s did not load as %d x %d" % (src, xsize, ysize))
        if (int(shown_w), int(shown_h)) != (xsize * zoom, ysize * zoom):
            failures.append("%s is not shown at zoom %d" % (src, zoom))
    for number in sizes:
        for src in (number + ".bmp", "../BMP_FILE/" + number + ".bmp"):
            if src not in seen:
                failures.append("%s is not on the page" % src)

    screenshot = os.path.join(build, "contact_sheet.png")
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run(chromium_command(chromium, profile) +
                       ["--window-size=1400,1500", "--screenshot=" + screenshot,
                        "file://" + os.path.join(preview_folder, "index.html")],
                       capture_output=True, timeout=120)
    if not os.path.isfile(screenshot) or os.path.getsize(screenshot) == 0:
        failures.append("no screenshot was made")
    else:
        print("screenshot: " + screenshot)

    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
