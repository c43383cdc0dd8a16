#!/usr/bin/env python3
"""The contact sheet in a real browser: headless Chromium loads the page that
rgb565unpack writes for a series of pictures of every shape (16 x 16, 480 x 320,
a 1-bit ImageMagick logo, 1 x 65535, 65535 x 1 and 4096 x 4096). Every picture
on it must have loaded, with its natural size equal to the table's xsize x
ysize, and be drawn at the zoom or scale its card states, within 320 x 320; no
card may overlap another, and every card must lie inside the page, where
scrolling reaches it. A screenshot of the page is kept for a person to look at.
In picture mode (rgb565pack -o out icons/, then rgb565unpack out), every source
must load beside its preview through the link that the page gives it.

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
  for (const card of document.querySelectorAll("section.card")) {
    const box = card.getBoundingClientRect();
    lines.push(["card", card.id, Math.round(box.left + window.scrollX),
                Math.round(box.top + window.scrollY), Math.round(box.right + window.scrollX),
                Math.round(box.bottom + window.scrollY)].join(" "));
  }
  const page = document.scrollingElement;
  lines.push(["page", page.scrollWidth, page.scrollHeight].join(" "));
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


def write_bmp(path, width, height, pixel=None):
    """A 24-bit BMP in the layout rgb565pack reads; pixel(x, y) gives (r, g, b),
    y = 0 at the top. Without pixel, every row is the same colour ramp, which
    is quick to make at any size."""
    stride = (3 * width + 3) // 4 * 4
    if pixel is None:
        ramp = bytes(v & 255 for x in range(width) for v in (x, 255 - x, 128))
        data = (ramp + bytes(stride - 3 * width)) * height
    else:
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
            "--virtual-time-budget=10000", "--window-size=1400,1500"]


def shown_size(xsize, ysize, zoom, shrink):
    """What the card says: zoom:1 enlarged, or 1:shrink scaled down, rounded up."""
    if shrink > 1:
        return -(-xsize // shrink), -(-ysize // shrink)
    return xsize * zoom, ysize * zoom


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


def probed_images(chromium, page_path):
    """What the browser made of every image on the page: (card, src, loaded,
    natural width, natural height)."""
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    probe_page = os.path.join(os.path.dirname(page_path), "probe.html")
    with open(probe_page, "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", PROBE + "</body>"))
    with tempfile.TemporaryDirectory() as profile:
        dom = subprocess.run(chromium_command(chromium, profile) +
                             ["--dump-dom", "file://" + probe_page],
                             capture_output=True, text=True, timeout=120).stdout
    os.remove(probe_page)
    result = ResultParser()
    result.feed(dom)
    return [line.split()[:5] for line in result.text.splitlines()
            if line.split()[0] not in ("card", "page")]


def picture_mode_failures(build, chromium):
    """Sources recorded by a picture run, in a folder of their own and with
    a space in a name, load beside their previews."""
    work = os.path.join(build, "contact_sheet_browser_pictures")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "icons"))
    sizes = {"a b.bmp": (24, 16), "tree.bmp": (9, 30)}
    for name, (width, height) in sizes.items():
        write_bmp(os.path.join(work, "icons", name), width, height,
                  lambda x, y: (x * 10 & 255, y * 8 & 255, 200))
    if subprocess.run([os.path.join(build, "rgb565pack"), "-q", "-o", "out", "icons"],
                      cwd=work).returncode != 0:
        return ["rgb565pack -o out icons failed"]
    unpack = subprocess.run([os.path.join(build, "rgb565unpack"), "out"], cwd=work,
                            capture_output=True, text=True)
    if unpack.returncode != 0:
        return ["rgb565unpack out failed: " + unpack.stderr]
    failures = []
    loaded = {}
    for card, src, complete, natural_w, natural_h in probed_images(
            chromium, os.path.join(work, "BMP_PREVIEW", "index.html")):
        print("picture mode: %s %s: loaded %s, natural %s x %s" %
              (card, src, complete, natural_w, natural_h))
        loaded[src] = complete == "true" and (int(natural_w), int(natural_h))
    for name, size in sizes.items():
        src = "../icons/" + name.replace(" ", "%20")
        if loaded.get(src) != size:
            failures.append("picture mode: the source %s did not load as %d x %d" % (src, *size))
    return failures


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
    number = len(os.listdir(pictures))
    for width, height in ((1, 65535), (65535, 1), (4096, 4096)):
        write_bmp(os.path.join(pictures, "%03d.bmp" % number), width, height)
        number += 1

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
    scales = {}
    for number, zoom, shrink in re.findall(
            r'id="picture-(\d{3})">.*?(?:zoom (\d+):1|shown at 1:(\d+))', page, re.S):
        scales[number] = (int(zoom or 1), int(shrink or 1))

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
    cards = []
    page_size = None
    for line in result.text.splitlines():
        words = line.split()
        if words[0] == "card":
            cards.append((words[1], *map(int, words[2:])))
            continue
        if words[0] == "page":
            page_size = (int(words[1]), int(words[2]))
            continue
        card, src, complete, natural_w, natural_h, shown_w, shown_h = words
        number = card[len("picture-"):]
        xsize, ysize = sizes[number]
        zoom, shrink = scales[number]
        expected = shown_size(xsize, ysize, zoom, shrink)
        seen.add(src)
        print("%s: loaded %s, natural %s x %s, shown %s x %s (zoom %d:1, 1:%d)" %
              (src, complete, natural_w, natural_h, shown_w, shown_h, zoom, shrink))
        if complete != "true" or (int(natural_w), int(natural_h)) != (xsize, ysize):
            failures.append("%s did not load as %d x %d" % (src, xsize, ysize))
        if (int(shown_w), int(shown_h)) != expected or max(expected) > 320:
            failures.append("%s is not shown at %d x %d" % (src, *expected))
    # Cards lie side by side or one under another, never on top of each other,
    # and all inside the page that scrolling reaches.
    print("%d cards on a page of %s" % (len(cards), page_size))
    for i, (name, left, top, right, bottom) in enumerate(cards):
        if page_size is None or right > page_size[0] or bottom > page_size[1] or left < 0:
            failures.append("%s lies outside the scrollable page" % name)
        for other, o_left, o_top, o_right, o_bottom in cards[i + 1:]:
            if left < o_right and o_left < right and top < o_bottom and o_top < bottom:
                failures.append("%s overlaps %s" % (name, other))
    if len(cards) != len(sizes):
        failures.append("%d cards for %d pictures" % (len(cards), len(sizes)))
    for number in sizes:
        for src in (number + ".bmp", "../BMP_FILE/" + number + ".bmp"):
            if src not in seen:
                failures.append("%s is not on the page" % src)

    failures += picture_mode_failures(build, chromium)

    screenshot = os.path.join(build, "contact_sheet.png")
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run(chromium_command(chromium, profile) +
                       ["--screenshot=" + screenshot,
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
