// The page's benchmark: headless Chromium packs 100 and then 1000 pictures of
// 480 x 320 (PNG files written here), and the time from giving the files to
// the ready state is printed, with the browser's peak memory (the resident
// memory of all its processes, sampled every 100 ms) and the page's size.
//
//   node --experimental-websocket page_bench.mjs PAGE
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { openChromium } from "./chromium_session.mjs";
import { pngFile } from "./png_file.mjs";

const [pagePath] = process.argv.slice(2);
const chromium = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "rgb565pack_page_bench_"));

// A 480 x 320 RGB PNG that differs from picture to picture.
function picture(n) {
  const width = 480, height = 320, rows = Buffer.alloc((3 * width + 1) * height);
  for (let y = 0, at = 0; y < height; y++) {
    rows[at++] = 0;
    for (let x = 0; x < width; x++) { rows[at++] = (x * 3 + n) & 255; rows[at++] = (y * 5 + x / 7) & 255; rows[at++] = ((x ^ y) + n * 11) & 255; }
  }
  return pngFile(width, height, 2, rows, [], 1);
}
const files = [];
for (let n = 0; n < 1000; n++) files.push(path.join(scratch, `${String(n).padStart(4, "0")}.png`));
files.forEach((file, n) => fs.writeFileSync(file, picture(n)));

// The resident memory of the browser and all its children, in MiB.
function browserMemory(pid) {
  let total = 0;
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1].split(" ");
      const group = +stat[2];  // the process group: the browser's own
      if (group !== pid) continue;
      const rss = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${entry}/status`, "utf8"));
      if (rss) total += +rss[1];
    } catch { /* gone */ }
  }
  return total / 1024;
}

console.log(`page: ${fs.statSync(pagePath).size} bytes`);
for (const count of [100, 1000]) {
  const chrome = await openChromium(chromium);
  await chrome.page("Page.navigate", { url: `file://${path.resolve(pagePath)}` });
  await chrome.waitFor(`document.getElementById("status")?.dataset.loaded === "yes"`);
  let peak = browserMemory(chrome.browser.pid);
  const sampler = setInterval(() => { peak = Math.max(peak, browserMemory(chrome.browser.pid)); }, 100);
  const start = performance.now();
  await chrome.give("#pictures", files.slice(0, count));
  const ready = await chrome.waitFor(`document.getElementById("status").dataset.state === "ready"`, 600);
  const seconds = (performance.now() - start) / 1000;
  clearInterval(sampler);
  const status = await chrome.evaluate(`document.getElementById("status").textContent`);
  console.log(`${count} x 480 x 320: ${ready ? "" : "NOT READY, "}${seconds.toFixed(2)} s, peak ${peak.toFixed(0)} MiB ` +
              `(decoded RGBA ${(count * 480 * 320 * 4 / 1048576).toFixed(0)} MiB): ${status}`);
  await chrome.close();
}
fs.rmSync(scratch, { recursive: true, force: true });
