// The page in Firefox: headless Firefox ESR, driven over WebDriver BiDi with
// Node's own WebSocket, opens rgb565pack.html from disk, is given the picture
// fixtures of every format (soft alpha, CMYK and progressive JPEG, 16-bit
// PNG, WebP with alpha, GIF) through its file input, and downloads the pair,
// which must equal rgb565pack's picture mode on the same files byte for byte;
// then a JPEG whose scan is cut and closed must be refused in rgb565pack's
// words. Firefox decodes nothing here: the page's own decoders do, in
// Firefox's workers, reading the files through FileReaderSync.
//
//   node --experimental-websocket page_firefox_test.mjs PAGE RGB565PACK_DIR
//
// Exits 0 when every check holds, 1 when not, 77 (skipped) without Firefox.
import { execFileSync, spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const SKIPPED = 77;
const [pagePath, binDir] = process.argv.slice(2).map((argument) => path.resolve(argument));
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const firefox = spawnSync("sh", ["-c", "command -v firefox-esr || command -v firefox"], { encoding: "utf8" }).stdout.trim();
if (!firefox) {
  console.log("skipped: no Firefox (Debian's firefox-esr)");
  process.exit(SKIPPED);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "rgb565pack_firefox_"));
const downloads = path.join(scratch, "downloads"), profile = path.join(scratch, "profile");
fs.mkdirSync(downloads);
fs.mkdirSync(profile);
// Downloads go to one folder without a question.
fs.writeFileSync(path.join(profile, "user.js"), [
  `user_pref("browser.download.dir", ${JSON.stringify(downloads)});`, `user_pref("browser.download.folderList", 2);`,
  `user_pref("browser.download.useDownloadDir", true);`, `user_pref("browser.download.start_downloads_in_tmp_dir", false);`,
  `user_pref("browser.download.always_ask_before_handling_new_types", false);`, ""].join("\n"));
const browser = spawn(firefox, ["--headless", "--no-remote", "--profile", profile, "--remote-debugging-port=0"],
                      { stdio: ["ignore", "ignore", "pipe"], detached: true });
process.on("exit", () => {
  try { process.kill(-browser.pid, "SIGKILL"); } catch { /* closed already */ }
  fs.rmSync(scratch, { recursive: true, force: true });
});
const address = await new Promise((resolve, reject) => {
  let said = "";
  const timer = setTimeout(() => reject(new Error(`${firefox} did not open WebDriver BiDi within 60 s`)), 60000);
  browser.stderr.on("data", (data) => {
    said += data;
    const found = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(said);
    if (found) { clearTimeout(timer); resolve(found[1]); }
  });
});
const socket = new WebSocket(`${address}/session`);
await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = reject; });
let nextId = 1;
const pending = new Map();
socket.onmessage = ({ data }) => {
  const message = JSON.parse(data);
  pending.get(message.id)?.(message);
  pending.delete(message.id);
};
async function send(method, params) {
  const answer = await new Promise((resolve) => {
    const id = nextId++;
    pending.set(id, resolve);
    socket.send(JSON.stringify({ id, method, params }));
  });
  if (answer.type === "error") throw new Error(`${method}: ${answer.error}: ${answer.message}`);
  return answer.result;
}
await send("session.new", { capabilities: {} });
const context = (await send("browsingContext.getTree", {})).contexts[0].context;
const evaluate = async (expression) =>
  (await send("script.evaluate", { expression, target: { context }, awaitPromise: true, resultOwnership: "root" })).result;
const value = async (expression) => (await evaluate(expression)).value;
async function waitFor(expression, seconds = 120) {
  for (let i = 0; i < seconds * 10; i++) {
    if (await value(expression)) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

let failures = 0;
function check(ok, what) {
  if (!ok) failures++;
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
}
const state = `document.getElementById("status").dataset.state`;
async function give(files) {
  await value(`document.getElementById("clear").click()`);
  await waitFor(`${state} === "empty"`);
  const input = await evaluate(`document.getElementById("pictures")`);
  await send("input.setFiles", { context, element: { sharedId: input.sharedId }, files });
  await waitFor(`["ready", "error"].includes(${state})`);
}

await send("browsingContext.navigate", { context, url: `file://${pagePath}`, wait: "complete" });
check(await waitFor(`document.getElementById("status")?.dataset.loaded === "yes"`), "the page loads");

const fixtures = path.join(sourceDir, "picture_input/fixtures");
const files = ["png_rgba8.png", "png_rgb16.png", "png_interlaced.png", "jpeg_420.jpg", "jpeg_progressive.jpg",
               "jpeg_cmyk.jpg", "gif_transparent.gif", "webp_lossy_alpha.webp", "webp_lossless.webp", "bmp_v4.bmp"]
  .map((name) => path.join(fixtures, name));
await give(files);
check(await value(state) === "ready", `the fixtures are packed: ${await value(`document.getElementById("status").textContent`)}`);
const work = path.join(scratch, "cli");
execFileSync(path.join(binDir, "rgb565pack"), ["-q", "-o", path.join(work, "BMP_DATA"), "-b", "#000000", "--", ...files]);
for (const name of ["TABLE.BIN", "BMPDATA.BIN"]) {
  await value(`document.querySelector('a[download="${name}"]').click()`);
  const file = path.join(downloads, name);
  for (let i = 0; i < 300 && !(fs.existsSync(file) && fs.statSync(file).size > 0); i++) await new Promise((r) => setTimeout(r, 100));
  await new Promise((r) => setTimeout(r, 300));  // written whole
  check(fs.existsSync(file) && fs.readFileSync(file).equals(fs.readFileSync(path.join(work, "BMP_DATA", name))),
        `${name} equals rgb565pack's picture mode`);
}

// A scan cut halfway and closed with EOI: whole to a structure check.
const jpeg = fs.readFileSync(path.join(fixtures, "jpeg_444.jpg")), scan = jpeg.indexOf(Buffer.from([0xff, 0xda]));
const closed = path.join(scratch, "closed.jpg");
fs.writeFileSync(closed, Buffer.concat([jpeg.subarray(0, Math.floor((scan + jpeg.length) / 2)), Buffer.from([0xff, 0xd9])]));
await give([closed]);
const status = await value(`document.getElementById("status").textContent`);
check(await value(state) === "error" && status.includes("closed.jpg is cut short: its JPEG data stops in the middle of a scan"),
      `a JPEG scan cut and closed is refused as rgb565pack refuses it: ${status.replace(/\n/g, " / ")}`);

console.log(failures ? `${failures} checks failed` : "all checks hold");
process.exit(failures ? 1 : 0);
