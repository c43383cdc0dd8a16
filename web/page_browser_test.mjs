// The page in a real browser: headless Chromium, driven over the DevTools
// protocol, opens rgb565pack.html from disk and is given pictures through its
// file input. Its four downloads are compared byte for byte with rgb565pack's
// picture mode on the very same files and options (the picture fixtures with
// hostile names too, and the README's order examples), and with rgb565pack
// run on the README recipe's BMPs of the same files (ImageMagick); its
// previews with rgb565unpack's. Then the page as a person meets it: the list
// (natural order, moves, names given twice, more than 1000 pictures), the
// keyboard, the limits said from the headers, hard edges and the halo, a
// 4000 x 4000 picture (progress within it, no long freeze), axe-core on the
// empty, loaded and error states, and a phone's width. Screenshots at 390,
// 800 and 1400 px wide, and of the halo in the preview, are kept for a person.
//
//   node --experimental-websocket page_browser_test.mjs PAGE RGB565PACK_DIR OUT_DIR
//
// axe-core comes from the npm registry, installed once into
// RGB565PACK_DIR/node_modules_axe. Exits 0 when every case holds, 1 when not,
// 77 (skipped) without Chromium or ImageMagick, or when every other case
// holds but axe-core could not be had.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { openChromium } from "./chromium_session.mjs";
import { pngChunk, pngFile } from "./png_file.mjs";

const SKIPPED = 77;
const [pagePath, binDir, outDir] = process.argv.slice(2).map((argument) => path.resolve(argument));
const sourceDir = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");
const which = (name) => { try { return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim(); } catch { return ""; } };
const chromium = which("chromium") || which("chromium-browser");
if (!chromium || !which("convert")) { console.log("skipped: needs chromium and ImageMagick"); process.exit(SKIPPED); }
fs.mkdirSync(outDir, { recursive: true });
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "rgb565pack_page_"));
let failures = 0;
const check = (ok, what) => { if (!ok) { failures++; console.log(`FAILED: ${what}`); } return ok; };
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// axe-core, from npm, into the build tree once.
function axeSource() {
  const prefix = path.resolve(binDir, "node_modules_axe"), file = path.join(prefix, "node_modules/axe-core/axe.min.js");
  if (!fs.existsSync(file)) {
    try {
      execFileSync("npm", ["install", "--prefix", prefix, "--no-audit", "--no-fund", "--no-save", "axe-core@4"], { stdio: "ignore", timeout: 180000 });
    } catch { /* said below */ }
  }
  return fs.existsSync(file) ? fs.readFileSync(file, "utf8") : null;
}
const axe = axeSource();
if (!axe) console.log("axe-core could not be installed from npm: the accessibility checks are skipped");

// ---- Test pictures, written here byte by byte ----
// An 8-bit RGBA PNG of `pixel(x, y)` -> [r, g, b, a]; `extra` chunks before IDAT.
function png(width, height, pixel, extra = []) {
  const rows = [];
  for (let y = 0; y < height; y++) rows.push(Buffer.from([0, ...Array.from({ length: width }, (_, x) => pixel(x, y)).flat()]));
  return pngFile(width, height, 6, Buffer.concat(rows), extra);
}
const gamma1 = () => { const b = Buffer.alloc(4); b.writeUInt32BE(100000); return pngChunk("gAMA", b); };
const opaque = (x, y) => [(x * 37 + y * 11) & 255, (x * 5 + 60) & 255, (255 - y * 9) & 255, 255];
const hardAlpha = (x, y) => [200, (x * 20) & 255, 40, (x + y) % 3 === 0 ? 0 : 255];
const softAlpha = (x, y) => [(x * 16) & 255, 180, (y * 30) & 255, (x * 17 + y * 5) & 255];
const gradient = (x, y) => [x * 4, (x * 4 + y) & 255, 255 - x * 4, 255];
// A PNG whose header claims `width` x `height`, followed by `junk` bytes that
// no decoder could read: only a check of the header can say what it is.
function claimingPng(width, height, junk) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), pngChunk("IHDR", ihdr),
    pngChunk("IDAT", Buffer.alloc(junk, 7))]);
}

function write(dir, name, bytes) { fs.writeFileSync(path.join(dir, name), bytes); return path.join(dir, name); }
const newDir = (what) => fs.mkdtempSync(path.join(scratch, `${what}_`));

// ---- The cases, each compared with the README recipe and with picture mode ----
const cases = [
  { what: "opaque PNGs of odd widths, a JPEG, names in natural order", background: "#000000", dither: "none",
    files: (dir) => [write(dir, "icon10.png", png(17, 5, opaque)), write(dir, "icon2.png", png(3, 7, opaque)),
      (() => { const p = write(dir, "photo.png", png(33, 9, opaque)); execFileSync("convert", [p, "-sampling-factor", "1x1", "-quality", "92", path.join(dir, "photo.jpg")]); fs.unlinkSync(p); return path.join(dir, "photo.jpg"); })()],
    order: ["icon2.png", "icon10.png", "photo.jpg"] },
  { what: "hard and soft alpha over black", background: "#000000", dither: "none",
    files: (dir) => [write(dir, "hard.png", png(9, 6, hardAlpha)), write(dir, "soft.png", png(16, 8, softAlpha))],
    order: ["hard.png", "soft.png"] },
  { what: "hard and soft alpha over a colour", background: "#3c8fd7", dither: "none",
    files: (dir) => [write(dir, "hard.png", png(9, 6, hardAlpha)), write(dir, "soft.png", png(16, 8, softAlpha))],
    order: ["hard.png", "soft.png"] },
  { what: "dithering, with soft alpha", background: "#ff00ff", dither: "ordered",
    files: (dir) => [write(dir, "gradient.png", png(64, 12, gradient)), write(dir, "soft.png", png(16, 8, softAlpha))],
    order: ["gradient.png", "soft.png"] },
  { what: "high byte first, with the pair as C source", background: "#3c8fd7", dither: "none",
    byteOrder: "high-first", cSource: true,
    files: (dir) => [write(dir, "hard.png", png(9, 6, hardAlpha)), write(dir, "soft.png", png(16, 8, softAlpha))],
    order: ["hard.png", "soft.png"] },
  { what: "a PNG with a gamma of 1.0: its stored pixels, and a note", background: "#000000", dither: "none",
    files: (dir) => [write(dir, "linear.png", png(12, 3, gradient, [gamma1()]))], order: ["linear.png"], note: "linear.png" },
  { what: "a file that is not a picture", background: "#000000", dither: "none",
    files: (dir) => [write(dir, "fine.png", png(4, 4, opaque)), write(dir, "broken.png", Buffer.from("not a picture"))],
    error: "broken.png" },
];

// ---- Chromium over the DevTools protocol ----
const chrome = await openChromium(chromium);
const { send, page, evaluate, waitFor, listeners } = chrome;
// Exceptions, and every error that the console shows (a request that the
// page's Content-Security-Policy refused, for one).
const consoleErrors = [];
listeners.push((m) => {
  if (m.method === "Runtime.exceptionThrown") consoleErrors.push(JSON.stringify(m.params.exceptionDetails).slice(0, 300));
  if (m.method === "Log.entryAdded" && m.params.entry.level === "error") consoleErrors.push(m.params.entry.text.slice(0, 200));
});
await page("Log.enable");
const downloads = path.join(scratch, "downloads");
fs.mkdirSync(downloads);
await send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
const finished = new Set();
listeners.push((m) => { if (m.method === "Browser.downloadProgress" && m.params.state === "completed") finished.add(m.params.guid); });

async function open() {
  await page("Page.navigate", { url: `file://${path.resolve(pagePath)}` });
  check(await waitFor(`document.getElementById("status")?.dataset.loaded === "yes"`), "the page loads its module");
  // The options start at rgb565pack's defaults, which the module gives.
  const defaults = await evaluate(`[document.getElementById("hard-threshold").value, document.getElementById("background").value]`);
  check(same(defaults, ["128", "#000000"]), `the options start at rgb565pack's defaults (${defaults})`);
}
// Gives the files to the page's file input, and returns once the page has taken them.
async function give(files) {
  await evaluate(`window.__taken = false; document.getElementById("pictures").addEventListener("change", () => { window.__taken = true; }, { once: true })`);
  await chrome.give("#pictures", files);
  check(await waitFor("window.__taken"), "the page takes the files");
}
const state = () => evaluate(`document.getElementById("status").dataset.state`);
const statusText = () => evaluate(`document.getElementById("status").textContent`);
const listNames = () => evaluate(`[...document.querySelectorAll("#list td.name")].map((td) => td.firstChild.textContent)`);
const settled = async (what, seconds = 120) =>
  check(await waitFor(`["ready", "error"].includes(document.getElementById("status").dataset.state)`, seconds), `${what}: packing ends`);
const clear = () => evaluate(`document.getElementById("clear").click()`);
async function download(name) {
  const file = path.join(downloads, name);
  for (const f of fs.readdirSync(downloads)) fs.unlinkSync(path.join(downloads, f));
  check(await evaluate(`document.querySelector('a[download="${name}"]').hasAttribute("href")`), `${name} is offered`);
  // A click that the browser let pass without a download (it happens, rarely,
  // on a loaded machine) is tried again.
  for (let attempt = 0; attempt < 3; attempt++) {
    const before = finished.size;
    await evaluate(`document.querySelector('a[download="${name}"]').click()`);
    for (let i = 0; i < 200 && !(finished.size > before && fs.existsSync(file)); i++) await new Promise((r) => setTimeout(r, 50));
    if (fs.existsSync(file)) return fs.readFileSync(file);
  }
  check(false, `${name} is downloaded`);
  return Buffer.alloc(0);
}
const FOUR = ["TABLE.BIN", "BMPDATA.BIN", "names.txt", "pictures.h"];
async function downloadAll() {
  const files = {};
  for (const name of FOUR) files[name] = await download(name);
  return files;
}
async function setOptions({ background = "#000000", dither = "none", threshold = 0, byteOrder = "low-first", cSource = false }) {
  await evaluate(`(() => {
    const set = (id, value, type) => { const e = document.getElementById(id); if (e.value !== value) { e.value = value; e.dispatchEvent(new Event(type)); } };
    set("background", "${background}", "input");
    set("dither", "${dither}", "change");
    set("byte-order", "${byteOrder}", "change");
    const c = document.getElementById("c-source");
    if (c.checked !== ${cSource}) c.click();
    if (${threshold}) set("hard-threshold", "${threshold || 128}", "input");
    const hard = document.getElementById("hard-edges");
    if (hard.checked !== ${threshold > 0}) hard.click();
  })()`);
}
async function preview(n) {
  await evaluate(`document.querySelectorAll("#list tr")[${n}].click()`);
  const id = await evaluate(`document.querySelectorAll("#list tr")[${n}].dataset.id`);
  check(await waitFor(`document.getElementById("panel").dataset.drawn === "${id}"`), `preview ${n} is drawn`);
  return evaluate(`(() => { const c = document.getElementById("panel"); return [...c.getContext("2d").getImageData(0, 0, c.width, c.height).data]; })()`);
}

// What the command line makes of the same files: the README recipe's BMPs,
// rgb565pack, rgb565unpack.
function readmeRecipe(files, order, background, dither) {
  const work = newDir("recipe");
  fs.mkdirSync(path.join(work, "BMP_FILE")); fs.mkdirSync(path.join(work, "BMP_DATA"));
  order.forEach((name, n) => {
    const source = files.find((f) => path.basename(f) === name);
    execFileSync("convert", [source, "-set", "colorspace", "sRGB", "-background", background, "-alpha", "remove", "-alpha", "off",
      ...(dither === "ordered" ? ["-ordered-dither", "o8x8,32,64,32"] : []), "-type", "truecolor",
      `BMP3:${path.join(work, "BMP_FILE", String(n).padStart(3, "0") + ".bmp")}`]);
  });
  try { execFileSync(path.join(binDir, "rgb565pack"), { cwd: work, stdio: "ignore" }); } catch (e) { if (e.status !== 1) throw e; }
  execFileSync(path.join(binDir, "rgb565unpack"), { cwd: work, stdio: "ignore" });
  return work;
}
// rgb565pack's picture mode on the very same files and options, and
// rgb565unpack on its output: the folder holds BMP_DATA and BMP_PREVIEW.
function pictureMode(files, { background = "#000000", dither = "none", threshold = 0, byteOrder = "low-first", cSource = false }) {
  const work = newDir("cli");
  execFileSync(path.join(binDir, "rgb565pack"), ["-q", "-o", path.join(work, "BMP_DATA"), "-b", background, "-d", dither,
    ...(threshold ? [`--hard-edges=${threshold}`] : []), `--byte-order=${byteOrder}`, ...(cSource ? ["--c-source=pictures.c"] : []),
    "--", ...files], { stdio: ["ignore", "ignore", "pipe"] });
  execFileSync(path.join(binDir, "rgb565unpack"), { cwd: work, stdio: "ignore" });
  return work;
}
const cliFile = (work, name) => fs.readFileSync(path.join(work, "BMP_DATA", name));
// A preview BMP's pixels as RGBA rows, top first.
function bmpPixels(file) {
  const bytes = fs.readFileSync(file), width = bytes.readInt32LE(18), height = bytes.readInt32LE(22);
  const stride = Math.ceil((3 * width) / 4) * 4, rgba = [];
  for (let y = height - 1; y >= 0; y--) for (let x = 0; x < width; x++) {
    const at = 54 + y * stride + 3 * x; rgba.push(bytes[at + 2], bytes[at + 1], bytes[at], 255);
  }
  return rgba;
}
// Records the bar's packing-progress events, {phase, done, total, handed}:
// `handed`, how many files the page had handed to its workers by then.
const watchProgress = () => evaluate(`(() => {
  window.__progress = [];
  if (!window.__watching) {
    window.__watching = true;
    document.getElementById("progress").addEventListener("packing-progress", (e) =>
      window.__progress.push({ ...e.detail, handed: +document.getElementById("progress").dataset.handed }));
  }
})()`);
const progressEvents = () => evaluate("window.__progress");
// A key pressed, as a person presses it; `alt` held with it.
async function key(name, alt = false) {
  const keys = { Enter: ["Enter", 13, "\r"], Space: [" ", 32, " "], Tab: ["Tab", 9, ""], ArrowUp: ["ArrowUp", 38, ""],
                 ArrowDown: ["ArrowDown", 40, ""], Home: ["Home", 36, ""], End: ["End", 35, ""], Delete: ["Delete", 46, ""] }[name];
  const modifiers = alt ? 1 : 0;
  await page("Input.dispatchKeyEvent", { type: keys[2] ? "keyDown" : "rawKeyDown", key: keys[0], code: name,
                                         windowsVirtualKeyCode: keys[1], text: keys[2], modifiers });
  await page("Input.dispatchKeyEvent", { type: "keyUp", key: keys[0], code: name, windowsVirtualKeyCode: keys[1], modifiers });
}
const focused = () => evaluate(`document.activeElement.getAttribute("aria-label")`);
const announced = () => evaluate(`document.getElementById("announce").textContent`);
async function axeCheck(what) {
  if (!axe) return;
  await evaluate(`${axe};0`);
  const found = await evaluate(`axe.run(document, { resultTypes: ["violations"] }).then((r) => r.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => v.impact + " " + v.id + ": " + v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")))`);
  console.log(`axe-core, ${what}: ${found.length} serious or critical violations`);
  check(found.length === 0, `axe-core, ${what}: ${found.join("; ")}`);
}

async function runCases(how) {
  for (const c of cases) {
    console.log(`case (${how}): ${c.what}`);
    const files = c.files(newDir("case"));
    await clear();
    await setOptions(c);
    await give(files);
    await settled(c.what);
    const [now, status] = [await state(), await statusText()];
    if (c.error) {
      check(now === "error" && status.includes(c.error), `${c.what}: error state naming ${c.error} (${now}: ${status})`);
      check(await evaluate(`[...document.querySelectorAll("a[download]")].every((a) => !a.hasAttribute("href"))`), `${c.what}: nothing to download`);
      if (how === "workers") await axeCheck("an error");
      continue;
    }
    check(now === "ready", `${c.what}: ready (${now}: ${status})`);
    check(await evaluate(`[...document.querySelectorAll("a[download]")].every((a) => a.hidden || (a.hasAttribute("href") && !a.hasAttribute("aria-disabled")))`),
          `${c.what}: the downloads are offered`);
    check(same(await listNames(), c.order), `${c.what}: order ${await listNames()}`);
    const page4 = await downloadAll(), cli = pictureMode(files, c), recipe = readmeRecipe(files, c.order, c.background, c.dither);
    for (const name of FOUR) check(page4[name].equals(cliFile(cli, name)), `${c.what}: ${name} equals rgb565pack's picture mode`);
    // The recipe's pair is low byte first: a high-first one is it, each pixel's bytes swapped.
    const asRecipe = (name, bytes) => name === "BMPDATA.BIN" && c.byteOrder === "high-first" ? Buffer.from(bytes).swap16() : bytes;
    for (const name of ["TABLE.BIN", "BMPDATA.BIN"]) check(asRecipe(name, page4[name]).equals(cliFile(recipe, name)), `${c.what}: ${name} equals the README recipe's`);
    // pictures.c and byte_order.txt: offered exactly where rgb565pack writes them, with its bytes.
    for (const name of ["pictures.c", "byte_order.txt"]) {
      const there = fs.existsSync(path.join(cli, "BMP_DATA", name));
      check(await evaluate(`document.querySelector('a[download="${name}"]').hasAttribute("href")`) === there, `${c.what}: ${name} offered as rgb565pack writes it`);
      if (there) check((await download(name)).equals(cliFile(cli, name)), `${c.what}: ${name} equals rgb565pack's picture mode`);
    }
    check(page4["names.txt"].toString() === c.order.map((n, i) => `${String(i).padStart(3, "0")} ${n}\n`).join(""), `${c.what}: names.txt`);
    if (c.note) check(await evaluate(`document.getElementById("list").textContent.includes("stored pixels are used as they are")`), `${c.what}: the note`);
    for (let n = 0; n < c.order.length; n++) {
      const expected = bmpPixels(path.join(cli, "BMP_PREVIEW", String(n).padStart(3, "0") + ".bmp"));
      check(same(await preview(n), expected), `${c.what}: preview ${n} equals rgb565unpack's`);
    }
    if (how === "workers" && c === cases[0]) {
      await axeCheck("loaded");
      await page("Emulation.setEmulatedMedia", { features: [{ name: "prefers-color-scheme", value: "dark" }] });
      check(await evaluate(`getComputedStyle(document.body).backgroundColor !== "rgb(244, 246, 248)"`), "dark mode: the page is dark");
      await axeCheck("loaded, dark");
      await page("Emulation.setEmulatedMedia", { features: [] });
    }
  }
}

// ---- Every case as the page runs it, decoding in workers; then again where
// the browser gives it no worker, so that it decodes on its own thread. ----
await open();
await axeCheck("empty");
check(await evaluate(`["source-figure", "panel-figure"].every((id) => document.getElementById(id).hidden)`), "empty: no canvas shows");
check(await evaluate(`[...document.querySelectorAll("a[download]")].every((a) => a.getAttribute("aria-disabled") === "true" &&
                        a.textContent.includes("not ready"))`), "empty: the downloads say they are not ready");
check(fs.existsSync(path.resolve(path.dirname(pagePath), await evaluate(`document.querySelector(".help-link").getAttribute("href")`))),
      "the display reader's guide is beside the page, where its link leads");
// The previews are compared as the panel shows them, the key not see-through.
const keyPreview = (on) => evaluate(`(() => { const box = document.getElementById("key-preview");
  if (box.checked === ${on}) box.click();  /* by hand, so that it stays */
  box.click(); })()`);
await keyPreview(false);
await runCases("workers");
const noWorkers = await page("Page.addScriptToEvaluateOnNewDocument", { source: "window.Worker = undefined;" });
await open();
check(await evaluate("typeof Worker") === "undefined", "the page runs without workers");
await keyPreview(false);
await runCases("no workers");

// Where the browser gives no WebGL (and no canvas at all in its workers), the
// pixels are still exact: the page decodes with rgb565pack's own decoders,
// so half-transparent pixels need neither, and no note is given.
const noWebgl = await page("Page.addScriptToEvaluateOnNewDocument", { source:
  "for (const type of [HTMLCanvasElement, OffscreenCanvas]) { const get = type.prototype.getContext; type.prototype.getContext = " +
  "function (kind, ...rest) { return /webgl/.test(kind) ? null : get.call(this, kind, ...rest); }; }" });
await open();
{
  const c = cases.find((c) => c.what === "hard and soft alpha over black"), files = c.files(newDir("no_webgl"));
  await setOptions(c);
  await give(files);
  check(await waitFor(`document.getElementById("status").dataset.state === "ready"`), "without WebGL: ready");
  check(!(await evaluate(`document.getElementById("list").textContent.includes("WebGL")`)), "without WebGL: no note");
  const page4 = await downloadAll(), cli = pictureMode(files, c);
  for (const name of FOUR) check(page4[name].equals(cliFile(cli, name)), `without WebGL: ${name} equals rgb565pack's picture mode`);
}
await page("Page.removeScriptToEvaluateOnNewDocument", noWebgl);
await page("Page.removeScriptToEvaluateOnNewDocument", noWorkers);
await open();

// ---- The fixtures of every format, hostile names and the README's order
// examples: the page against picture mode, all four files, three sets of options ----
{
  console.log("the picture fixtures, hostile names and the README's order examples");
  const fixtures = path.join(sourceDir, "picture_input/fixtures");
  const dir = newDir("fixtures"), files = [];
  for (const name of fs.readdirSync(fixtures).filter((n) => /\.(png|jpe?g|gif|webp|bmp)$/i.test(n)).sort()) {
    files.push(write(dir, name, fs.readFileSync(path.join(fixtures, name))));
  }
  const copy = (name, fixture) => files.push(write(dir, name, fs.readFileSync(path.join(fixtures, fixture))));
  const readme = fs.readFileSync(path.join(sourceDir, "README.md"), "utf8").split("\n");
  const marker = readme.findIndex((line) => line.includes("<!-- order examples: each line is in natural order -->"));
  const examples = readme.slice(marker + 1, marker + 4).map((line) => line.trim().split(/ {3,}/));
  check(marker >= 0 && examples.length === 3 && examples.every((line) => line.length > 5), `the README's order examples are found: ${examples}`);
  for (const line of examples) for (const name of line) copy(name, "png_rgba8.png");
  copy("a.jpg", "jpeg_420.jpg");                          // a stem shared with a.png: PICTURE_A_PNG, PICTURE_A_JPG
  copy("a.png", "png_palette8.png");
  copy(`say "hi" it's.png`, "png_grey8_trns.png");         // quotes
  copy("<img src=x onerror=window.__injected=1>.png", "png_rgb8.png");  // HTML
  copy("splash.png", "png_rgb16.png");                    // a name that is a prefix of another
  copy("splash.png.gif", "gif_transparent.gif");
  const format = (name) => {
    const base = path.basename(name);
    if (/^webp_lossy/.test(base)) return "lossy WebP";
    if (/^webp/.test(base)) return "lossless WebP";
    if (/16\.png$/.test(base)) return "16-bit PNG";
    return { png: "PNG", jpg: "JPEG", jpeg: "JPEG", gif: "GIF", bmp: "BMP" }[base.split(".").pop().toLowerCase()];
  };
  await clear();
  await give(files);
  for (const options of [{}, { background: "#ff00ff", dither: "ordered", threshold: 128 }, { background: "#3c8fd7", threshold: 200 }]) {
    const what = `fixtures with ${JSON.stringify(options)}`;
    await setOptions(options);
    await settled(what);
    check(await state() === "ready", `${what}: ready (${await statusText()})`);
    const names = await listNames();
    for (const line of examples) {
      check(same(names.filter((name) => line.includes(name)), line), `${what}: the README's order example ${line.join(" | ")}`);
    }
    check(await evaluate("window.__injected === undefined"), `${what}: a name is text, never HTML`);
    const page4 = await downloadAll(), cli = pictureMode(files, options);
    for (const name of FOUR) check(page4[name].equals(cliFile(cli, name)), `${what}: ${name} equals rgb565pack's picture mode`);
    // Names in every script give constants, the same as rgb565pack's (above).
    const header = page4["pictures.h"].toString();
    for (const constant of ["PICTURE_U65E5_U672C_LOGO", "PICTURE_U1F600", "PICTURE_ECRAN_RESEAU"]) {
      check(header.includes(`#define ${constant} `), `${what}: pictures.h defines ${constant}`);
    }
    // The largest difference from rgb565pack, picture by picture, by format,
    // in RGB565 levels: asserted 0 for every format.
    const table = cliFile(cli, "TABLE.BIN"), ours = page4["BMPDATA.BIN"], theirs = cliFile(cli, "BMPDATA.BIN");
    const largest = {};
    names.forEach((name, n) => {
      const offset = table.readUInt32LE(16 * n + 6), count = table.readUInt16LE(16 * n + 2) * table.readUInt16LE(16 * n + 4);
      let most = 0;
      for (let i = 0; i < count; i++) {
        const a = ours.length >= offset + 2 * i + 2 ? ours.readUInt16LE(offset + 2 * i) : 0, b = theirs.readUInt16LE(offset + 2 * i);
        most = Math.max(most, Math.abs((a >> 11) - (b >> 11)), Math.abs(((a >> 5) & 63) - ((b >> 5) & 63)), Math.abs((a & 31) - (b & 31)));
      }
      const kind = format(files.find((f) => path.basename(f) === name));
      largest[kind] = Math.max(largest[kind] ?? 0, most);
    });
    console.log(`  largest difference from rgb565pack, in RGB565 levels: ${JSON.stringify(largest)}`);
    check(Object.keys(largest).length === 7 && Object.values(largest).every((v) => v === 0), `${what}: no difference in any format`);
  }
  await setOptions({});
}

// ---- The list ----
{
  console.log("the list: natural order, moves, names given twice, past 1000");
  const dir = newDir("list"), other = newDir("list_other");
  const file = (name, width = 3) => write(dir, name, png(width, 3, opaque));
  await clear();
  await give([file("icon10.png"), file("a.png")]);
  await give([file("icon2.png"), file("1st.png")]);
  await settled("merged");
  check(same(await listNames(), ["1st.png", "a.png", "icon2.png", "icon10.png"]), `a second batch is merged into natural order: ${await listNames()}`);
  // ↓ on a.png, by the keyboard: it keeps the number it was moved to.
  await evaluate(`document.querySelector('[aria-label="Move a.png down"]').click()`);
  await give([file("b.png"), file("0.png")]);
  await settled("moved");
  check(same(await listNames(), ["0.png", "1st.png", "a.png", "b.png", "icon2.png", "icon10.png"]),
        `a moved picture keeps its number as others are added: ${await listNames()}`);
  check(await evaluate(`document.querySelectorAll("#list tr")[2].textContent.includes("moved")`), "the moved picture is marked");
  await evaluate(`document.querySelector('[aria-label="Move a.png down"]').click()`);
  await evaluate(`document.querySelector('[aria-label="Move a.png down"]').click()`);
  await settled("moved twice");
  check(same(await listNames(), ["0.png", "1st.png", "b.png", "icon2.png", "a.png", "icon10.png"]), `moved twice: ${await listNames()}`);
  await evaluate(`document.getElementById("sort").click()`);
  await settled("sorted");
  check(same(await listNames(), ["0.png", "1st.png", "a.png", "b.png", "icon2.png", "icon10.png"]), `sorted by name again: ${await listNames()}`);

  // A file with a name already in the list: a choice, never a silent replace.
  const wider = write(other, "a.png", png(5, 3, opaque));
  await give([wider]);
  check(await evaluate(`!document.getElementById("choice").hidden && document.getElementById("choice-text").textContent.includes("a.png")`),
        "a name already in the list asks what to do");
  check(await evaluate(`document.activeElement.id === "replace"`), "the choice takes the focus");
  await evaluate(`document.getElementById("keep").click()`);
  await settled("kept");
  const sizeOfA = () => evaluate(`[...document.querySelectorAll("#list tr")].find((r) => r.querySelector("td.name").firstChild.textContent === "a.png").querySelector("td.size").firstChild.textContent`);
  check(await sizeOfA() === "3 × 3" && await evaluate(`document.getElementById("choice").hidden`), `kept: the one in the list stays (${await sizeOfA()})`);
  await give([wider]);
  await evaluate(`document.getElementById("replace").click()`);
  await settled("replaced");
  check(await sizeOfA() === "5 × 3" && (await listNames()).length === 6, `replaced: the new one takes its place (${await sizeOfA()})`);
  // Keep both: the new one comes in as "a (2).png", and the page says so.
  await give([write(newDir("list_third"), "a.png", png(4, 3, opaque))]);
  await evaluate(`document.getElementById("both").click()`);
  await settled("both kept");
  check((await listNames()).includes("a (2).png") && (await listNames()).includes("a.png") &&
        (await evaluate(`document.getElementById("input-note").textContent`)).includes("a.png is kept as a (2).png"),
        `both kept: the second as a (2).png, said (${await listNames()})`);
  // Two files of one name in one batch: the same choice, saying where the name is from.
  await clear();
  await give([file("twice.png"), write(other, "twice.png", png(6, 3, opaque))]);
  check(await evaluate(`!document.getElementById("choice").hidden &&
          document.getElementById("choice-text").textContent.includes("twice.png has the name of another file given with it")`),
        `a name given twice in one batch asks what to do: ${await evaluate(`document.getElementById("choice-text").textContent`)}`);
  await evaluate(`document.getElementById("both").click()`);
  await settled("both of one batch kept");
  check(same(await listNames(), ["twice (2).png", "twice.png"]), `both of one batch kept: ${await listNames()}`);

  // Past 1000: named in a list of their own, and kept until there is room.
  const many = newDir("many"), tiny = png(1, 1, opaque), manyFiles = [];
  for (let n = 0; n <= 1000; n++) manyFiles.push(write(many, `p${String(n).padStart(4, "0")}.png`, tiny));
  await clear();
  await watchProgress();
  await give(manyFiles);
  await settled("1001 pictures", 300);
  // The files go to the workers a slice at a time: headers read come back
  // while the page is still handing files out, and the bar says so.
  const reading = (await progressEvents()).filter((e) => e.phase === "Reading the pictures");
  check(reading.some((e) => e.done > 0 && e.handed < e.total) && reading.at(-1)?.done === 1000,
        `1001 pictures: handed in slices, with progress (${reading.length} events, ` +
        `${reading.filter((e) => e.done > 0 && e.handed < e.total).length} while handing)`);
  const status = await statusText();
  check(await state() === "error" && status.includes("1 picture is not packed"), `1001 pictures: said (${status})`);
  check(same(await evaluate(`[...document.querySelectorAll("#left-out-list li")].map((li) => li.firstChild.textContent)`), ["p1000.png"]) &&
        await evaluate(`!document.getElementById("left-out").hidden`), "1001 pictures: the one left out is named");
  check(await evaluate(`document.querySelectorAll("#list tr").length`) === 1000, "1001 pictures: 1000 in the list");
  await evaluate(`document.querySelector('[aria-label="Remove p0000.png"]').click()`);
  await settled("one removed", 300);
  check(await state() === "ready" && await evaluate(`document.getElementById("left-out").hidden`) &&
        (await listNames()).at(-1) === "p1000.png", `one removed: the one left out takes its place (${await statusText()})`);
  check((await statusText()).startsWith("1,000 pictures, 2 KB of pixels"), `words: ${await statusText()}`);

  // The list's keys at 1000 rows: one tab stop, moved by the arrows.
  check(await evaluate(`document.querySelectorAll('#list [tabindex="0"]').length === 1 &&
                        document.querySelectorAll("#list button:not([tabindex='-1'])").length === 0`), "1000 rows: the list is one tab stop");
  await evaluate(`document.querySelector('#list [tabindex="0"]').focus()`);
  await key("End");
  check((await focused())?.startsWith("999 p1000.png"), `End goes to the last row (${await focused()})`);
  await key("ArrowUp");
  check((await focused())?.startsWith("998 p0999.png"), `↑ goes to the row above (${await focused()})`);
  await key("ArrowDown", true);
  check((await listNames()).at(-1) === "p0999.png" && (await focused())?.startsWith("999 p0999.png") &&
        await announced() === "p0999.png moved to 999", `Alt+↓ moves it down, said with its number (${await announced()})`);
  await settled("moved by a key", 300);

  // Past 1000 again, and one action removes what is not packed, without
  // packing again and without drawing the list anew.
  await give(["p1001.png", "p1002.png"].map((name) => write(many, name, tiny)));
  await settled("1002 pictures", 300);
  check((await statusText()).includes("2 pictures are not packed"), `1002 pictures: said (${await statusText()})`);
  await evaluate(`document.querySelectorAll("#list tr")[5].__kept = true`);
  await watchProgress();
  await evaluate(`document.getElementById("remove-left-out").click()`);
  await settled("the ones not packed removed", 60);
  check(await state() === "ready" && await evaluate(`document.getElementById("left-out").hidden`) &&
        (await listNames()).length === 1000, `the ones not packed are removed in one action (${await statusText()})`);
  check((await progressEvents()).length === 0, `removing the ones not packed packs nothing again (${JSON.stringify(await progressEvents())})`);
  check(await evaluate(`document.querySelectorAll("#list tr")[5].__kept === true`), "removing the ones not packed keeps the rows drawn");
}

// ---- A folder dropped: its pictures, as rgb565pack's FOLDER takes them ----
{
  console.log("a folder dropped");
  const dir = newDir("folder"), folder = path.join(dir, "designer");
  fs.mkdirSync(path.join(folder, "sub"), { recursive: true });
  for (const name of ["icon10.png", "icon2.PNG", ".hidden.png", "sub/deep.png"]) write(folder, name, png(3, 2, opaque));
  write(folder, "notes.txt", Buffer.from("not a picture"));
  const loose = write(dir, "loose.png", png(2, 2, opaque));
  const dropOnPage = async (files) => {
    const data = { items: [], files, dragOperationsMask: 1 };
    for (const type of ["dragEnter", "dragOver", "drop"]) await page("Input.dispatchDragEvent", { type, x: 100, y: 150, data });
  };
  await clear();
  await dropOnPage([folder, loose]);
  await settled("a folder dropped");
  check(same(await listNames(), ["icon2.PNG", "icon10.png", "loose.png"]), `a folder gives its pictures, not hidden ones nor its folder's: ${await listNames()}`);
  const note = await evaluate(`document.getElementById("input-note").textContent`);
  check(note === "left out of designer, not pictures by their names (PNG, JPEG, GIF, WebP, BMP): notes.txt, sub",
        `what else it holds is named in a note, as rgb565pack names it: ${note}`);
  const page4 = await downloadAll(), cli = pictureMode([folder, loose], {});
  for (const name of FOUR) check(page4[name].equals(cliFile(cli, name)), `a folder dropped: ${name} equals rgb565pack's on the folder`);
  // A browser that cannot read a dropped folder says so, and what to do.
  const noHandles = await page("Page.addScriptToEvaluateOnNewDocument", { source: "delete DataTransferItem.prototype.getAsFileSystemHandle;" });
  await open();
  await dropOnPage([folder]);
  check(await waitFor(`!document.getElementById("input-note").hidden`, 20), "without file system handles: a note");
  const said = await evaluate(`document.getElementById("input-note").textContent`);
  // (Chromium's entries of a dropped folder cannot be read from a page opened from disk.)
  check(/could not read the folder designer: choose the pictures in it with the button/.test(said),
        `without file system handles, the page says that it cannot read the folder, and what to do: ${said}`);
  await page("Page.removeScriptToEvaluateOnNewDocument", noHandles);
  await open();
}

// ---- The keyboard ----
{
  console.log("the keyboard");
  const dir = newDir("keys");
  await clear();
  await give(["a.png", "b.png", "c.png", "d.png"].map((name, n) => write(dir, name, png(n + 2, 3, opaque))));
  await settled("four pictures");
  check(same(await evaluate(`[...document.querySelectorAll("#list tr")].map((r) => r.getAttribute("aria-label"))`),
             ["000 a.png, 2 × 3", "001 b.png, 3 × 3", "002 c.png, 4 × 3", "003 d.png, 5 × 3"]), "rows are named");
  await evaluate(`document.querySelector('[aria-label="Move c.png up"]').focus()`);
  await key("Enter");
  check(same(await listNames(), ["a.png", "c.png", "b.png", "d.png"]), `Enter on ↑ moves it up: ${await listNames()}`);
  check(await focused() === "Move c.png up", `the focus stays on ↑ (${await focused()})`);
  await key("Space");
  check(same(await listNames(), ["c.png", "a.png", "b.png", "d.png"]), `Space on ↑ moves it up: ${await listNames()}`);
  check(await focused() === "Move c.png up", `the focus stays on ↑ (${await focused()})`);
  await evaluate(`document.querySelector('[aria-label="Remove a.png"]').focus()`);
  await key("Enter");
  check(same(await listNames(), ["c.png", "b.png", "d.png"]), `Enter on ✕ removes it: ${await listNames()}`);
  check((await focused())?.startsWith("001 b.png"), `the focus goes to the row that takes its place (${await focused()})`);
  // The list is one tab stop: Tab goes on past it, not to the row's buttons nor to row 000.
  await key("Tab");
  check(await evaluate(`!document.getElementById("list").contains(document.activeElement)`),
        `Tab goes on past the list (${await focused()})`);
  await evaluate(`document.querySelectorAll("#list tr")[2].focus()`);
  await key("Enter");
  check(await evaluate(`document.querySelectorAll("#list tr")[2].getAttribute("aria-current") === "true"`), "Enter on a row selects it");
  // The row's own keys, named in the help: Alt+↑ and Alt+↓ move, Delete removes.
  const help = await evaluate(`document.getElementById("list-keys").textContent`);
  check(["Alt+↑", "Alt+↓", "Delete"].every((k) => help.includes(k)), `the help names the list's keys: ${help}`);
  await key("ArrowUp", true);
  check(same(await listNames(), ["c.png", "d.png", "b.png"]) && (await focused())?.startsWith("001 d.png") &&
        await announced() === "d.png moved to 001", `Alt+↑ moves it up, the focus with it, said (${await focused()}; ${await announced()})`);
  await key("Home");
  check((await focused())?.startsWith("000 c.png"), `Home goes to the first row (${await focused()})`);
  await key("Delete");
  // d.png keeps the number it was moved to; the focus goes to it, which took c.png's place in the list.
  check(same(await listNames(), ["b.png", "d.png"]) && (await focused())?.startsWith("001 d.png"),
        `Delete removes it, the focus on the row that takes its place (${await listNames()}; ${await focused()})`);
  await settled("after the keys");
  // The skip link, the first stop, leads to the downloads and the options.
  check(await evaluate(`document.querySelector("a[href], button, input, select, [tabindex='0']").classList.contains("skip")`),
        "the first Tab stop is the skip link");
  await evaluate(`document.querySelector(".skip").focus()`);
  check(await evaluate(`document.querySelector(".skip").getBoundingClientRect().top >= 0`), "the skip link shows when it has the focus");
  await key("Enter");
  check(await evaluate(`document.activeElement.id === "downloads"`), "the skip link leads to the downloads");
}

// ---- Limits and bad files, said from the headers before any decoding ----
{
  console.log("limits and bad files");
  const dir = newDir("limits");
  await clear();
  const started = Date.now();
  await give([write(dir, "claims.png", claimingPng(30000, 30000, 107 * 1024)), write(dir, "area.png", claimingPng(16385, 16384, 100)),
              write(dir, "hello.png", Buffer.from("hello, world")), write(dir, "cut.png", claimingPng(4, 4, 0).subarray(0, 20)),
              write(dir, "drawing.png", Buffer.from('<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg"/>\n')),
              write(dir, "fine.png", png(4, 4, opaque))]);
  await settled("refused from their headers");
  const status = await statusText();
  console.log(`  refused in ${Date.now() - started} ms: ${status.replace(/\n/g, " / ")}`);
  for (const expected of ["claims.png is too large: 30000 × 30000 pixels", "area.png is too large: 16385 × 16384 pixels",
                          "hello.png is not a picture", "cut.png is cut short",
                          "drawing.png is an SVG drawing, which rgb565pack does not read; convert it to PNG first"]) {
    check(await state() === "error" && status.includes(expected), `every bad file is named in one error: ${expected}`);
  }
  await clear();
  const nine = [];
  for (let n = 0; n < 9; n++) nine.push(write(dir, `big${n}.png`, claimingPng(8000, 8000, 1000)));
  await give(nine);
  await settled("more than 1 GiB in all");
  check((await statusText()).includes("with big8.png, the pixels would take 1.2 GB"), `more than 1 GiB in all: ${await statusText()}`);
  await clear();
  await give([write(dir, "a b.png", png(2, 2, opaque)), write(dir, "a-b.png", png(2, 2, opaque))]);
  await settled("names that clash");
  check(await state() === "error" && (await statusText()).includes("a b.png") && (await statusText()).includes("a-b.png"),
        `names whose constants clash are an error that names both: ${await statusText()}`);
  await axeCheck("names that clash");
}

// ---- A file that ends before its own structure does, which the browser draws ----
{
  console.log("files that end early");
  const dir = newDir("ends");
  await clear();
  const whole = png(4, 4, opaque), cut = whole.subarray(0, whole.length - 12);  // its IEND dropped
  await give([write(dir, "no-iend.png", cut), write(dir, "fine.png", whole)]);
  await settled("a PNG without its IEND");
  const status = await statusText();
  check(await state() === "error" && status.includes(`no-iend.png is cut short: its PNG data ends at byte ${cut.length}`),
        `a PNG without its IEND is cut short: ${status.replace(/\n/g, " / ")}`);
  // A JPEG whose scan stops halfway and is closed with EOI: whole to a
  // structure check, drawn by a browser with its rest filled in; the page's
  // decoder, the command line's, refuses it in the command line's words.
  const jpeg = fs.readFileSync(path.join(sourceDir, "picture_input/fixtures/jpeg_444.jpg"));
  const scan = jpeg.indexOf(Buffer.from([0xff, 0xda]));
  const closed = Buffer.concat([jpeg.subarray(0, Math.floor((scan + jpeg.length) / 2)), Buffer.from([0xff, 0xd9])]);
  await clear();
  await give([write(dir, "closed.jpg", closed)]);
  await settled("a JPEG scan cut and closed");
  const cli = spawnSync(path.join(binDir, "rgb565pack"), [path.join(dir, "closed.jpg")], { cwd: newDir("closed_cli"), encoding: "utf8" });
  const words = cli.stderr.split("\n").find((line) => line.includes("closed.jpg is cut short"))?.replace(/^.*?closed\.jpg/, "closed.jpg");
  check(words && (await statusText()).includes(words),
        `a JPEG scan cut and closed is refused in rgb565pack's words: "${words}" in "${(await statusText()).replace(/\n/g, " / ")}"`);
}

// ---- Every bad file named in one pass, from its header or its decoding ----
{
  console.log("bad files among good ones");
  const dir = newDir("allbad"), whole = png(4, 4, opaque);
  const jpeg = fs.readFileSync(path.join(sourceDir, "picture_input/fixtures/jpeg_444.jpg"));
  await clear();
  await give([write(dir, "a.png", whole), write(dir, "b-cut.png", whole.subarray(0, whole.length - 12)),
              write(dir, "c-text.png", Buffer.from("just some text\n")), write(dir, "d-cut.jpg", jpeg.subarray(0, jpeg.length - 40)),
              write(dir, "e.png", whole)]);
  await settled("bad files among good ones");
  const status = await statusText(), lines = status.split("\n");
  console.log(`  ${status.replace(/\n/g, " / ")}`);
  const named = ["b-cut.png is cut short", "c-text.png is not a picture", "d-cut.jpg is cut short"].map(
    (expected) => lines.findIndex((line) => line.includes(expected)));
  check(await state() === "error" && named.every((at, i) => at > 0 && (i === 0 || at > named[i - 1])),
        `every bad file is named in one pass, in order: ${status.replace(/\n/g, " / ")}`);
}

// ---- Hard edges, and the halo without them ----
{
  console.log("hard edges and the halo");
  const dir = newDir("halo"), soft = write(dir, "soft.png", png(16, 8, softAlpha));
  await clear();
  await keyPreview(true);
  await setOptions({ background: "#ff00ff" });
  await give([soft]);
  await settled("soft edges over magenta");
  check((await statusText()).includes("1 picture has soft edges"), `the advice: ${await statusText()}`);
  const key = [255, 0, 255];
  const rgb565 = ([r, g, b]) => ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  const widen = (v) => [((v >> 11) << 3) | (v >> 13), (((v >> 5) & 63) << 2) | (((v >> 5) & 63) >> 4), ((v & 31) << 3) | ((v & 31) >> 2)];
  let shown = await preview(0);
  const kinds = { seeThrough: 0, halo: 0 };
  for (let i = 0; i < 16 * 8; i++) {
    const [x, y] = [i % 16, Math.floor(i / 16)], [r, g, b, a] = shown.slice(4 * i, 4 * i + 4), source = softAlpha(x, y);
    if (a === 0) kinds.seeThrough++;
    else if (!same([r, g, b], widen(rgb565(source)))) kinds.halo++;
  }
  check(kinds.seeThrough > 0 && kinds.halo > 0, `without hard edges, the preview shows the key see-through and the halo (${JSON.stringify(kinds)})`);
  {  // for a person: the halo, as the preview shows it
    await page("Emulation.setDeviceMetricsOverride", { width: 1400, height: 900, deviceScaleFactor: 1, mobile: false });
    await evaluate(`document.getElementById("preview-section").scrollIntoView()`);
    await new Promise((r) => setTimeout(r, 300));
    const { data } = await page("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(path.join(outDir, "page-halo.png"), Buffer.from(data, "base64"));
    await page("Emulation.clearDeviceMetricsOverride");
  }
  await setOptions({ background: "#ff00ff", threshold: 128 });
  await settled("hard edges");
  check(!(await statusText()).includes("soft edges"), "with hard edges, no advice");
  const data = await download("BMPDATA.BIN");
  let other = 0;
  for (let i = 0; i < 16 * 8; i++) {
    const v = data.readUInt16LE(2 * i), source = softAlpha(i % 16, Math.floor(i / 16));
    if (v !== rgb565(key) && v !== rgb565(source)) other++;
  }
  check(other === 0, `with hard edges, every pixel is exactly the key or its source colour (${other} others)`);
  check(data.equals(cliFile(pictureMode([soft], { background: "#ff00ff", threshold: 128 }), "BMPDATA.BIN")), "hard edges: rgb565pack's bytes");
  shown = await preview(0);
  let halo = 0;
  for (let i = 0; i < 16 * 8; i++) if (shown[4 * i + 3] !== 0 && !same(shown.slice(4 * i, 4 * i + 3), widen(rgb565(softAlpha(i % 16, Math.floor(i / 16)))))) halo++;
  check(halo === 0, `with hard edges, no halo in the preview (${halo})`);
  await setOptions({});
  await settled("soft edges over the default background");
  check(await state() === "ready" && !(await statusText()).includes("soft edges"),
        `over the default background, no advice: ${await statusText()}`);
}

// ---- A 4000 x 4000 picture: progress within it, and no long freeze ----
{
  console.log("a 4000 x 4000 picture");
  const dir = newDir("large"), side = 4000, rows = Buffer.alloc((3 * side + 1) * side);
  for (let y = 0, at = 0; y < side; y++) {
    rows[at++] = 0;
    for (let x = 0; x < side; x++) { rows[at++] = x & 255; rows[at++] = y & 255; rows[at++] = (x ^ y) & 255; }
  }
  // Stored, not compressed: a file of 48 MB, which the page's decoder reads
  // as it goes rather than whole.
  const large = write(dir, "large.png", pngFile(side, side, 2, rows, [], 0));
  await clear();
  await setOptions({});
  await evaluate(`window.__longest = 0; new PerformanceObserver((list) => { for (const e of list.getEntries()) window.__longest = Math.max(window.__longest, e.duration); }).observe({ type: "longtask" })`);
  await watchProgress();
  await give([large]);
  const seen = new Set();
  for (let i = 0; i < 2400 && !["ready", "error"].includes(await state()); i++) {
    seen.add(await evaluate(`(() => { const p = document.getElementById("progress"); return p.hidden ? -1 : p.value / p.max; })()`));
    await new Promise((r) => setTimeout(r, 25));
  }
  check(await state() === "ready", `4000 × 4000: ready (${await statusText()})`);
  const packing = (await progressEvents()).filter((e) => e.phase === "Packing the pictures' pixels");
  check(packing.some((e) => e.done > 0 && e.done < e.total),
        `progress moves within the picture: ${packing.length} packing-progress events (${[...seen].filter((v) => v > 0).length} steps seen by polling)`);
  check((await download("BMPDATA.BIN")).equals(cliFile(pictureMode([large], {}), "BMPDATA.BIN")),
        "4000 × 4000: BMPDATA.BIN equals rgb565pack's picture mode");
  await preview(0);
  const longest = await evaluate("window.__longest");
  console.log(`  longest task of the page's thread: ${longest.toFixed(0)} ms`);
  check(longest <= 1000, `4000 × 4000: the page's thread is never blocked for more than 1 s (${longest.toFixed(0)} ms)`);
}

// ---- A phone's width, 390 px; screenshots for a person ----
{
  console.log("a phone's width, and screenshots");
  await open();
  await page("Emulation.setDeviceMetricsOverride", { width: 390, height: 844, deviceScaleFactor: 1, mobile: true });
  check(await evaluate(`["source-figure", "panel-figure"].every((id) => document.getElementById(id).hidden)`), "390 px, empty: no canvas shows");
  const dir = newDir("phone");
  const longNames = Array.from({ length: 20 }, (_, n) => write(dir, `screen_${n}_very_long_descriptive_name_for_the_settings_page.png`, png(3, 3, opaque)));
  await give([write(dir, "deep16.png", png(13, 13, softAlpha)), write(dir, "splash screen.png", png(40, 24, opaque)),
              write(dir, "icon-2.png", png(23, 9, opaque)), write(dir, "a rather long name for a picture.png", png(3, 3, opaque)),
              ...longNames]);
  await settled("390 px");
  await evaluate(`window.scrollTo(0, 0)`);
  await new Promise((r) => setTimeout(r, 300));
  check(await evaluate(`document.documentElement.scrollWidth <= window.innerWidth`), `390 px: no horizontal overflow (${await evaluate("document.documentElement.scrollWidth")})`);
  const broken = await evaluate(`(() => {
    const bad = [], measure = document.createElement("canvas").getContext("2d");
    for (const el of document.querySelectorAll("#list td.name .label, #list td.size, #list td.number")) {
      // Each character with its text node: a name is text between <wbr>s.
      const chars = [];
      for (const node of el.childNodes) if (node.nodeType === 3) for (let i = 0; i < node.length; i++) chars.push([node, i]);
      const words = chars.map(([node, i]) => node.data[i]).join(""), range = document.createRange();
      let top = null;
      for (let i = 0; i < words.length; i++) {
        range.setStart(chars[i][0], chars[i][1]); range.setEnd(chars[i][0], chars[i][1] + 1);
        const rect = range.getClientRects()[0];
        if (!rect) continue;
        // A name breaks after a space or a separator (_ - .), other text after a space or -.
        const breaks = el.matches(".label") ? /[\\s_.-]/ : /[\\s-]/;
        if (top !== null && rect.top > top + 2 && !breaks.test(words[i - 1])) {
          // A word may break only where it is wider than its cell.
          let start = i, end = i;
          while (start > 0 && !breaks.test(words[start - 1])) start--;
          while (end < words.length && !breaks.test(words[end])) end++;
          const cell = el.closest("td"), style = getComputedStyle(cell);
          measure.font = style.font;
          const room = cell.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
          if (measure.measureText(words.slice(start, end + 1)).width <= room) bad.push(words);
        }
        top = rect.top;
      }
    }
    return bad;
  })()`);
  check(broken.length === 0, `390 px: no name or size breaks mid-word (${broken.join(", ")})`);
  const small = await evaluate(`[...document.querySelectorAll("button, input, select, summary, .downloads a, a.back, a.help-link")]
    .filter((e) => e.getClientRects().length && getComputedStyle(e).visibility !== "hidden")
    .map((e) => [e.id || e.getAttribute("aria-label") || e.textContent.trim().slice(0, 20), e.getBoundingClientRect()])
    .filter(([, r]) => r.width < 24 || r.height < 24).map(([name, r]) => name + " " + r.width.toFixed(0) + "x" + r.height.toFixed(0))`);
  check(small.length === 0, `390 px: every control is at least 24 × 24 px (${small.join(", ")})`);
  const inFirstScreen = await evaluate(`document.getElementById("panel").getBoundingClientRect().bottom <= window.innerHeight`);
  let oneTap = false;
  if (!inFirstScreen) {
    await evaluate(`document.querySelectorAll("#list tr")[1].click()`);
    await new Promise((r) => setTimeout(r, 300));
    oneTap = await evaluate(`(() => { const r = document.getElementById("panel").getBoundingClientRect(); return r.top >= 0 && r.bottom <= window.innerHeight; })()`);
  }
  console.log(`  the preview at 390 px: ${inFirstScreen ? "within the first screen" : oneTap ? "one tap away" : "out of reach"}`);
  check(inFirstScreen || oneTap, "390 px: the preview is within the first screen, or one tap away");
  await axeCheck("loaded, 390 px");
  // Long names, at 390 px and at 400 % zoom (1280 px seen as 320): nothing
  // wider than the page, the buttons in view, the preview's title within it.
  for (const [width, what] of [[390, "390 px"], [320, "400 % zoom"]]) {
    await page("Emulation.setDeviceMetricsOverride", { width, height: 844, deviceScaleFactor: 1, mobile: width === 390 });
    await evaluate(`document.querySelector('#list tr[aria-label^="004 screen_"]').click()`);
    await new Promise((r) => setTimeout(r, 300));
    const layout = await evaluate(`(() => {
      const right = (selector) => Math.max(0, ...[...document.querySelectorAll(selector)].map((e) => e.getBoundingClientRect().right));
      return { page: document.documentElement.scrollWidth, view: window.innerWidth, buttons: right("#list button"),
               title: right("#preview-title"), wrap: document.getElementById("list-wrap").scrollWidth <= document.getElementById("list-wrap").clientWidth };
    })()`);
    check(layout.page <= layout.view && layout.buttons <= layout.view && layout.title <= layout.view && layout.wrap,
          `long names, ${what}: no horizontal overflow (${JSON.stringify(layout)})`);
  }
  await page("Emulation.setDeviceMetricsOverride", { width: 390, height: 844, deviceScaleFactor: 1, mobile: true });
  await evaluate(`window.scrollTo(0, 0)`);
  // A whole page's screenshot is laid out without a scroll bar: none is drawn either.
  await page("Emulation.setScrollbarsHidden", { hidden: true });
  for (const [width, height, mobile] of [[390, 844, true], [800, 900, false], [1400, 900, false]]) {
    await page("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile });
    await new Promise((r) => setTimeout(r, 400));
    const { data } = await page("Page.captureScreenshot", { format: "png", captureBeyondViewport: true });
    fs.writeFileSync(path.join(outDir, `page-${width}.png`), Buffer.from(data, "base64"));
  }
}
check(consoleErrors.length === 0, `no errors in the console: ${consoleErrors.join("; ")}`);

await chrome.close();
fs.rmSync(scratch, { recursive: true, force: true });
if (failures) console.log(`${failures} checks failed`);
else if (!axe) { console.log("every other case holds; skipped: axe-core could not be had"); process.exit(SKIPPED); }
else console.log("all cases hold");
process.exit(failures === 0 ? 0 : 1);
