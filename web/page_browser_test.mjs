// The page in a real browser: headless Chromium, driven over the DevTools
// protocol, opens rgb565pack.html from disk, is given pictures through its
// file input, and its downloads are compared with rgb565pack run on the
// README recipe's BMPs of the same files (ImageMagick), its previews with
// rgb565unpack's. Screenshots at 1400 and 800 px wide are kept for a person.
//
//   node --experimental-websocket page_browser_test.mjs PAGE RGB565PACK_DIR OUT_DIR
//
// Exits 0 when every case holds, 1 when not, 77 (skipped) without Chromium or
// ImageMagick.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { openChromium } from "./chromium_session.mjs";
import { pngChunk, pngFile } from "./png_file.mjs";

const SKIPPED = 77;
const [pagePath, binDir, outDir] = process.argv.slice(2);
const which = (name) => { try { return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim(); } catch { return ""; } };
const chromium = which("chromium") || which("chromium-browser");
if (!chromium || !which("convert")) { console.log("skipped: needs chromium and ImageMagick"); process.exit(SKIPPED); }
fs.mkdirSync(outDir, { recursive: true });
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "rgb565pack_page_"));
let failures = 0;
const check = (ok, what) => { if (!ok) { failures++; console.log(`FAILED: ${what}`); } };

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

function write(dir, name, bytes) { fs.writeFileSync(path.join(dir, name), bytes); return path.join(dir, name); }

// ---- The cases ----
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
  if (m.method === "Runtime.exceptionThrown") consoleErrors.push(JSON.stringify(m.params.exceptionDetails));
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
}
const give = (files) => chrome.give("#pictures", files);
async function download(name) {
  const before = finished.size;
  for (const f of fs.readdirSync(downloads)) fs.unlinkSync(path.join(downloads, f));
  await evaluate(`document.querySelector('a[download="${name}"]').click()`);
  for (let i = 0; i < 200 && finished.size === before; i++) await new Promise((r) => setTimeout(r, 50));
  return fs.readFileSync(path.join(downloads, name));
}

// What the command line makes of the same files: the README recipe, rgb565pack,
// rgb565unpack.
function commandLine(files, order, background, dither) {
  const work = fs.mkdtempSync(path.join(scratch, "work_"));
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
// A preview BMP's pixels as RGBA rows, top first.
function bmpPixels(file) {
  const bytes = fs.readFileSync(file), width = bytes.readInt32LE(18), height = bytes.readInt32LE(22);
  const stride = Math.ceil((3 * width) / 4) * 4, rgba = [];
  for (let y = height - 1; y >= 0; y--) for (let x = 0; x < width; x++) {
    const at = 54 + y * stride + 3 * x; rgba.push(bytes[at + 2], bytes[at + 1], bytes[at], 255);
  }
  return rgba;
}

async function runCases(how) {
  for (const c of cases) {
    console.log(`case (${how}): ${c.what}`);
    const dir = fs.mkdtempSync(path.join(scratch, "case_"));
    const files = c.files(dir);
    await evaluate(`document.getElementById("clear").click()`);
    await evaluate(`(() => { const b = document.getElementById("background"); b.value = "${c.background}"; b.dispatchEvent(new Event("input"));
                            const d = document.getElementById("dither"); d.value = "${c.dither}"; d.dispatchEvent(new Event("change")); })()`);
    await give(files);
    check(await waitFor(`["ready", "error"].includes(document.getElementById("status").dataset.state)`), `${c.what}: packing ends`);
    const state = await evaluate(`document.getElementById("status").dataset.state`);
    const status = await evaluate(`document.getElementById("status").textContent`);
    if (c.error) {
      check(state === "error" && status.includes(c.error), `${c.what}: error state naming ${c.error} (${state}: ${status})`);
      check(await evaluate(`[...document.querySelectorAll("a[download]")].every((a) => !a.hasAttribute("href"))`), `${c.what}: nothing to download`);
      continue;
    }
    check(state === "ready", `${c.what}: ready (${state}: ${status})`);
    const names = await evaluate(`[...document.querySelectorAll("#list td.name")].map((td) => td.firstChild.textContent)`);
    check(JSON.stringify(names) === JSON.stringify(c.order), `${c.what}: order ${names}`);
    const work = commandLine(files, c.order, c.background, c.dither);
    for (const name of ["TABLE.BIN", "BMPDATA.BIN"]) {
      check((await download(name)).equals(fs.readFileSync(path.join(work, "BMP_DATA", name))), `${c.what}: ${name} equals rgb565pack's`);
    }
    const namesText = (await download("names.txt")).toString();
    check(namesText === c.order.map((n, i) => `${String(i).padStart(3, "0")} ${n}\n`).join(""), `${c.what}: names.txt`);
    check((await download("pictures.h")).toString().includes(`#define RGB565PACK_PICTURE_COUNT ${c.order.length}`), `${c.what}: pictures.h`);
    if (c.note) check(await evaluate(`document.getElementById("list").textContent.includes("stored pixels are used as they are")`), `${c.what}: the note`);
    // Each preview against rgb565unpack's.
    for (let n = 0; n < c.order.length; n++) {
      await evaluate(`document.querySelectorAll("#list tr")[${n}].click()`);
      await new Promise((r) => setTimeout(r, 100));
      const panel = await evaluate(`(() => { const c = document.getElementById("panel"); return [...c.getContext("2d").getImageData(0, 0, c.width, c.height).data]; })()`);
      const expected = bmpPixels(path.join(work, "BMP_PREVIEW", String(n).padStart(3, "0") + ".bmp"));
      check(JSON.stringify(panel) === JSON.stringify(expected), `${c.what}: preview ${n} equals rgb565unpack's`);
    }
  }
}

// Every case as the page runs it, decoding in workers; then again where the
// browser gives it no worker, so that it decodes on its own thread.
await open();
await runCases("workers");
const noWorkers = await page("Page.addScriptToEvaluateOnNewDocument", { source: "window.Worker = undefined;" });
await open();
check(await evaluate("typeof Worker") === "undefined", "the page runs without workers");
await runCases("no workers");
await page("Page.removeScriptToEvaluateOnNewDocument", noWorkers);

// Where the browser gives no WebGL, half-transparent pixels can only come from
// a canvas, premultiplied and back: the page packs them and says so, and only
// for the picture that has them (hard alpha is exact through a canvas).
const noWebgl = await page("Page.addScriptToEvaluateOnNewDocument", { source:
  "const get = HTMLCanvasElement.prototype.getContext; HTMLCanvasElement.prototype.getContext = " +
  "function (type, ...rest) { return /webgl/.test(type) ? null : get.call(this, type, ...rest); };" });
await open();
{
  const c = cases.find((c) => c.what === "hard and soft alpha over black");
  await give(c.files(fs.mkdtempSync(path.join(scratch, "no_webgl_"))));
  check(await waitFor(`document.getElementById("status").dataset.state === "ready"`), "without WebGL: ready");
  const notes = await evaluate(`[...document.querySelectorAll("#list td.name")].map((td) => td.textContent.includes("no WebGL"))`);
  check(JSON.stringify(notes) === "[false,true]", `without WebGL: a note for soft.png alone (${notes})`);
}
await page("Page.removeScriptToEvaluateOnNewDocument", noWebgl);
await open();

// Screenshots for a person to look at, with the first case's pictures.
await evaluate(`document.getElementById("clear").click()`);
await give(cases[0].files(fs.mkdtempSync(path.join(scratch, "shot_"))));
await waitFor(`document.getElementById("status").dataset.state === "ready"`);
for (const width of [1400, 800]) {
  await page("Emulation.setDeviceMetricsOverride", { width, height: 900, deviceScaleFactor: 1, mobile: false });
  await new Promise((r) => setTimeout(r, 300));
  const { data } = await page("Page.captureScreenshot", { format: "png", captureBeyondViewport: true });
  fs.writeFileSync(path.join(outDir, `page-${width}.png`), Buffer.from(data, "base64"));
}
check(consoleErrors.length === 0, `no errors in the console: ${consoleErrors.join("; ")}`);

await chrome.close();
fs.rmSync(scratch, { recursive: true, force: true });
console.log(failures === 0 ? "all cases hold" : `${failures} checks failed`);
process.exit(failures === 0 ? 0 : 1);
