// The page's benchmark, in headless Chromium:
// - 100 and then 1000 pictures of 480 x 320 (PNG files written here): the
//   time from giving the files to the ready state; then, in a run of its own
//   (looking at the memory takes time from the browser), the browser's memory
//   (all its processes, sampled every 100 ms) over its baseline (the same,
//   with the page loaded and nothing given), against BMPDATA.BIN's size, and
//   where that memory is at its peak: by process (the browser's own, which
//   keeps Blobs, the page's renderer, the GPU process, the others), the
//   renderer's JavaScript heap and array buffers, and Blobs put on disk;
// - the longest task of the page's thread (PerformanceObserver "longtask"),
//   the goal being 200 ms, from choosing the files to the last download
//   offered and the first preview drawn: for the 1000 pictures (in the timed
//   run), and for one picture of 4000 x 4000 and one of 8000 x 8000.
// With --profile, the 1000 pictures run again under the DevTools profiler,
// and the page's thread's time is summed by function.
//
//   node --experimental-websocket page_bench.mjs PAGE [--runs N] [--profile] [--tasks]
//
// With --tasks, only the longest tasks: the 1000 pictures' timed run and the
// large pictures.
//
// With --largest, also one picture of 16384 x 16384 (the page's largest)
// that compresses poorly, a file of hundreds of MB that the page reads as
// it decodes: the time, the longest task, the longest wait between two
// steps of the bar, and the browser's memory at its peak over the baseline,
// beside BMPDATA.BIN's 512 MiB.
//
// With N runs, each figure is printed for each run, then the medians.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { openChromium } from "./chromium_session.mjs";
import { pngFile } from "./png_file.mjs";

const argv = process.argv.slice(2);
const pagePath = argv.find((a) => !a.startsWith("--") && !/^\d+$/.test(a));
const runs = argv.includes("--runs") ? +argv[argv.indexOf("--runs") + 1] : 1;
const profile = argv.includes("--profile"), tasksOnly = argv.includes("--tasks"), largest = argv.includes("--largest");
const chromium = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "rgb565pack_page_bench_"));
const MiB = 1048576;
process.setMaxListeners(0);  // each browser opened ends with the script

// A 480 x 320 RGB PNG that differs from picture to picture.
function picture(n) {
  const width = 480, height = 320, rows = Buffer.alloc((3 * width + 1) * height);
  for (let y = 0, at = 0; y < height; y++) {
    rows[at++] = 0;
    for (let x = 0; x < width; x++) { rows[at++] = (x * 3 + n) & 255; rows[at++] = (y * 5 + x / 7) & 255; rows[at++] = ((x ^ y) + n * 11) & 255; }
  }
  return pngFile(width, height, 2, rows, [], 1);
}
// 1000 in a folder of their own (for the folder dropped), and 200 more beside.
const files = [], folder = path.join(scratch, "small");
fs.mkdirSync(folder);
fs.mkdirSync(path.join(scratch, "more"));
for (let n = 0; n < (tasksOnly ? 1200 : 1000); n++) {
  files.push(path.join(scratch, n < 1000 ? "small" : "more", `${String(n).padStart(4, "0")}.png`));
}
files.forEach((file, n) => fs.writeFileSync(file, picture(n)));
// 4000 x 4000 and 8000 x 8000, RGB.
const larges = [4000, 8000].map((side) => {
  const file = path.join(scratch, `large${side}.png`), rows = Buffer.alloc((3 * side + 1) * side);
  for (let y = 0, at = 0; y < side; y++) {
    rows[at++] = 0;
    for (let x = 0; x < side; x++) { rows[at++] = x & 255; rows[at++] = y & 255; rows[at++] = (x ^ y) & 255; }
  }
  fs.writeFileSync(file, pngFile(side, side, 2, rows, [], 1));
  return { side, file };
});
const watchLongTasks = (chrome) => chrome.evaluate(`window.__longest = 0; new PerformanceObserver((list) => {
  for (const e of list.getEntries()) window.__longest = Math.max(window.__longest, e.duration); }).observe({ type: "longtask" })`);

// The memory of the browser and all its children (its process group), in
// MiB: resident (RSS) and proportional (PSS, shared pages split between the
// processes that share them), in all and by kind of process.
function browserMemory(pid) {
  const memory = { rss: 0, pss: 0, kinds: {} };
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1].split(" ");
      if (+stat[2] !== pid) continue;  // the process group: the browser's own
      const rss = +(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${entry}/status`, "utf8"))?.[1] ?? 0) / 1024;
      const pss = +(/Pss:\s+(\d+)/.exec(fs.readFileSync(`/proc/${entry}/smaps_rollup`, "utf8"))?.[1] ?? 0) / 1024;
      const command = fs.readFileSync(`/proc/${entry}/cmdline`, "utf8");
      const type = /--type=([\w-]+)/.exec(command)?.[1] ?? "browser";
      const kind = type === "utility" ? `utility (${/--utility-sub-type=([\w.]+)/.exec(command)?.[1] ?? "?"})` : type;
      memory.rss += rss;
      memory.pss += pss;
      memory.kinds[kind] = (memory.kinds[kind] ?? 0) + pss;
    } catch { /* gone */ }
  }
  return memory;
}
function folderBytes(folder) {
  let total = 0;
  try {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const at = path.join(folder, entry.name);
      total += entry.isDirectory() ? folderBytes(at) : fs.statSync(at).size;
    }
  } catch { /* not there */ }
  return total;
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const round = (value, places = 0) => value.toFixed(places);

async function openPage() {
  const chrome = await openChromium(chromium);
  await chrome.page("Page.navigate", { url: `file://${path.resolve(pagePath)}` });
  await chrome.waitFor(`document.getElementById("status")?.dataset.loaded === "yes"`);
  return chrome;
}
const profileFolder = (chrome) => /--user-data-dir=(\S+)/.exec(fs.readFileSync(`/proc/${chrome.browser.pid}/cmdline`, "utf8").replace(/\0/g, " "))?.[1];

// Packs `count` of the 480 x 320 pictures; gives the time, and with `memory`
// the memory (or with `cpuProfile`, a profile of the page's thread).
// With `dropFolder`, the folder of 1000 is dropped on the page instead.
async function packMany(count, { memory = false, cpuProfile = false, dropFolder = false } = {}) {
  const chrome = await openPage();
  await new Promise((r) => setTimeout(r, 1000));  // the browser settles
  const baselines = [];
  for (let i = 0; i < 5 && memory; i++) { baselines.push(browserMemory(chrome.browser.pid)); await new Promise((r) => setTimeout(r, 100)); }
  const baseline = baselines.sort((a, b) => a.pss - b.pss)[2];
  let peak = baseline, heap = { usedSize: 0, backingStorageSize: 0 };
  const sampler = memory && setInterval(() => {
    const now = browserMemory(chrome.browser.pid);
    if (now.pss > peak.pss) peak = now;
  }, 100);
  const heapSampler = memory && setInterval(async () => {
    try {
      const usage = await chrome.page("Runtime.getHeapUsage");
      if (usage.usedSize + (usage.backingStorageSize ?? 0) > heap.usedSize + heap.backingStorageSize) heap = { backingStorageSize: 0, ...usage };
    } catch { /* closing */ }
  }, 250);
  if (cpuProfile) { await chrome.page("Profiler.enable"); await chrome.page("Profiler.start"); }
  await watchLongTasks(chrome);
  // The page's own share of the task that gives it the files: its change
  // handler (the rest of that task is the browser making the Files).
  await chrome.evaluate(`window.__handler = 0; document.getElementById("pictures").addEventListener("change", () => {
    const start = performance.now();
    document.addEventListener("change", () => { window.__handler = performance.now() - start; }, { once: true });
  }, { capture: true, once: true })`);
  const start = performance.now();
  if (dropFolder) {
    const data = { items: [], files: [folder], dragOperationsMask: 1 };
    for (const type of ["dragEnter", "dragOver", "drop"]) await chrome.page("Input.dispatchDragEvent", { type, x: 100, y: 150, data });
  } else {
    await chrome.give("#pictures", files.slice(0, count));
  }
  // Past 1000, the state is "error": the rest are not packed.
  await chrome.waitFor(`["ready", "error"].includes(document.getElementById("status").dataset.state)`, 600);
  const ready = await chrome.evaluate(`document.getElementById("status").dataset.state === "${count > 1000 ? "error" : "ready"}"`);
  const seconds = (performance.now() - start) / 1000;
  if (ready) await chrome.waitFor(`document.getElementById("panel").dataset.drawn !== undefined`, 120);
  const longest = await chrome.evaluate("window.__longest"), handler = await chrome.evaluate("window.__handler");
  clearInterval(sampler);
  clearInterval(heapSampler);
  const result = { count, ready, seconds, longest, handler, baseline, peak, heap, status: await chrome.evaluate(`document.getElementById("status").textContent`),
                   onDisk: folderBytes(path.join(profileFolder(chrome) ?? "/nonexistent", "Default", "blob_storage")) };
  if (cpuProfile) result.profile = (await chrome.page("Profiler.stop")).profile;
  await chrome.close();
  return result;
}

// Packs and previews one large picture; gives the longest task.
async function packLarge(large) {
  const chrome = await openPage();
  await watchLongTasks(chrome);
  const start = performance.now();
  await chrome.give("#pictures", [large]);
  await chrome.waitFor(`["ready", "error"].includes(document.getElementById("status").dataset.state)`, 600);
  const ready = await chrome.evaluate(`document.getElementById("status").dataset.state === "ready"`);
  const seconds = (performance.now() - start) / 1000;
  if (ready) await chrome.waitFor(`document.getElementById("panel").dataset.drawn !== undefined`, 120);
  const longest = await chrome.evaluate("window.__longest");
  const status = await chrome.evaluate(`document.getElementById("status").textContent`);
  await chrome.close();
  return { ready, seconds, longest, status };
}

// Five rounds of the 4000 x 4000 picture, packed, previewed and cleared: the
// browser's memory (PSS) over its baseline after the first round and after
// the fifth, each measured once things have settled.
async function clearRounds() {
  const chrome = await openPage(), large = larges[0].file;
  const settledMemory = async () => {
    await new Promise((r) => setTimeout(r, 3000));
    const samples = [];
    for (let i = 0; i < 5; i++) { samples.push(browserMemory(chrome.browser.pid)); await new Promise((r) => setTimeout(r, 100)); }
    return samples.sort((a, b) => a.pss - b.pss)[2];
  };
  const byKind = (now, then) => Object.keys({ ...now.kinds, ...then.kinds })
    .map((kind) => `${kind} ${round((now.kinds[kind] ?? 0) - (then.kinds[kind] ?? 0))}`).join(", ");
  const baseline = await settledMemory(), after = [];
  for (let round = 1; round <= 5; round++) {
    await chrome.give("#pictures", [large]);
    await chrome.waitFor(`document.getElementById("status").dataset.state === "ready"`, 600);
    await chrome.waitFor(`document.getElementById("panel").dataset.drawn !== undefined`, 120);
    await chrome.evaluate(`document.getElementById("clear").click()`);
    await chrome.waitFor(`document.getElementById("status").dataset.state === "empty"`, 60);
    if (round === 1 || round === 5) { const now = await settledMemory(); after.push([now.pss - baseline.pss, byKind(now, baseline)]); }
  }
  await chrome.close();
  return { baseline: baseline.pss, after };
}

// The page's thread's time by function, from a DevTools CPU profile.
function summarise({ nodes, samples, timeDeltas }) {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const self = new Map();
  samples.forEach((id, i) => {
    const { functionName, url, lineNumber } = byId.get(id).callFrame;
    const name = functionName || "(anonymous)";
    const where = url ? `${path.basename(url).slice(0, 24)}:${lineNumber + 1}` : "";
    const key = where && !/^\(/.test(name) ? `${name} ${where}` : name;
    self.set(key, (self.get(key) ?? 0) + (timeDeltas[i] ?? 0) / 1000);
  });
  const total = [...self.values()].reduce((a, b) => a + b, 0);
  return { total, top: [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 15) };
}

console.log(`page: ${fs.statSync(pagePath).size} bytes; load ${fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`);
const figures = { hundred: [], thousand: [], over: [], ratio: [], longestMany: [], longest4000: [], longest8000: [] };
for (let run = 1; run <= runs; run++) {
  for (const count of tasksOnly ? [] : [100, 1000]) {
    const timed = await packMany(count);
    const r = await packMany(count, { memory: true });
    const pixelBytes = count * 480 * 320 * 2, over = r.peak.pss - r.baseline.pss;
    (count === 100 ? figures.hundred : figures.thousand).push(timed.seconds);
    if (count === 1000) figures.longestMany.push(timed.longest);
    if (count === 1000) { figures.over.push(over); figures.ratio.push(over * MiB / pixelBytes); }
    console.log(`run ${run}: ${count} x 480 x 320: ${timed.ready ? "" : "NOT READY, "}${round(timed.seconds, 2)} s ` +
                `(${round(r.seconds, 2)} s while the memory was looked at); memory over the baseline ` +
                `${round(over)} MiB (PSS; RSS ${round(r.peak.rss - r.baseline.rss)} MiB) = ${round(over * MiB / pixelBytes, 2)} x BMPDATA.BIN ` +
                `(${round(pixelBytes / MiB)} MiB); baseline ${round(r.baseline.pss)} MiB; longest task of the page's thread ` +
                `${round(timed.longest)} ms: ${timed.status}`);
    if (count === 1000) {
      const kinds = Object.keys({ ...r.peak.kinds, ...r.baseline.kinds }).map((kind) =>
        `${kind} ${round((r.peak.kinds[kind] ?? 0) - (r.baseline.kinds[kind] ?? 0))}`);
      console.log(`  at the peak, over the baseline, MiB (PSS): ${kinds.join(", ")}; the page's JavaScript heap at most ` +
                  `${round(r.heap.usedSize / MiB)} MiB and its array buffers ${round(r.heap.backingStorageSize / MiB)} MiB; ` +
                  `Blobs on disk ${round(r.onDisk / MiB)} MiB`);
    }
  }
  if (tasksOnly) {
    for (const [count, how, figure] of [[1000, "chosen", "longestMany"], [1200, "chosen", "longest1200"], [1000, "a folder dropped", "longestFolder"]]) {
      const timed = await packMany(count, { dropFolder: how !== "chosen" });
      if (figure === "longestMany") figures.longestMany.push(timed.longest);
      else (figures[figure] ??= []).push(timed.longest);
      console.log(`run ${run}: ${count} x 480 x 320, ${how}: ${timed.ready ? "" : "NOT READY, "}${round(timed.seconds, 2)} s; ` +
                  `longest task of the page's thread ${round(timed.longest)} ms` +
                  `${how === "chosen" ? ` (the page's change handler in it: ${round(timed.handler)} ms)` : ""}: ${timed.status.slice(0, 100)}`);
    }
  }
  for (const { side, file } of larges) {
    const l = await packLarge(file);
    figures[`longest${side}`].push(l.longest);
    console.log(`run ${run}: ${side} x ${side}: ${l.ready ? "" : "NOT READY, "}ready in ${round(l.seconds, 2)} s; ` +
                `longest task of the page's thread ${round(l.longest)} ms: ${l.status}`);
  }
}
if (runs > 1 && tasksOnly) {
  console.log(`medians of ${runs}: longest task: 1000 pictures ${round(median(figures.longestMany))} ms, 1200 pictures ` +
              `${round(median(figures.longest1200))} ms, a folder of 1000 ${round(median(figures.longestFolder))} ms, ` +
              `4000 x 4000 ${round(median(figures.longest4000))} ms, 8000 x 8000 ${round(median(figures.longest8000))} ms`);
} else if (runs > 1) {
  console.log(`medians of ${runs}: 100 pictures ${round(median(figures.hundred), 2)} s; 1000 pictures ${round(median(figures.thousand), 2)} s, ` +
              `${round(median(figures.over))} MiB over the baseline = ${round(median(figures.ratio), 2)} x BMPDATA.BIN; ` +
              `longest task: 1000 pictures ${round(median(figures.longestMany))} ms, 4000 x 4000 ` +
              `${round(median(figures.longest4000))} ms, 8000 x 8000 ${round(median(figures.longest8000))} ms`);
}
if (largest) {
  // Rows of noise (a cheap generator): about 3 bytes of file a pixel.
  const side = 16384, file = path.join(scratch, "largest.png"), rows = Buffer.alloc((3 * side + 1) * side);
  for (let y = 0, at = 0, seed = 1; y < side; y++) {
    rows[at++] = 0;
    for (let x = 0; x < 3 * side; x++) { seed = (Math.imul(seed, 1103515245) + 12345) >>> 0; rows[at++] = seed >>> 24; }
  }
  fs.writeFileSync(file, pngFile(side, side, 2, rows, [], 1));
  const chrome = await openPage();
  await watchLongTasks(chrome);
  await chrome.evaluate(`window.__steps = []; document.getElementById("progress").addEventListener("packing-progress",
    () => window.__steps.push(performance.now()))`);
  const baseline = browserMemory(chrome.browser.pid);
  let peak = baseline;
  const sampler = setInterval(() => { const now = browserMemory(chrome.browser.pid); if (now.pss > peak.pss) peak = now; }, 100);
  const start = performance.now();
  await chrome.give("#pictures", [file]);
  await chrome.waitFor(`["ready", "error"].includes(document.getElementById("status").dataset.state)`, 1200);
  const seconds = (performance.now() - start) / 1000;
  clearInterval(sampler);
  const steps = await chrome.evaluate("window.__steps"), gaps = steps.slice(1).map((t, i) => t - steps[i]);
  console.log(`16384 x 16384, ${round(fs.statSync(file).size / MiB)} MiB of PNG: ${round(seconds, 1)} s; longest task of the page's ` +
              `thread ${round(await chrome.evaluate("window.__longest"))} ms; ${steps.length} steps of the bar, at most ` +
              `${round(Math.max(0, ...gaps))} ms apart; memory at the peak over the baseline ${round(peak.pss - baseline.pss)} MiB (PSS), ` +
              `BMPDATA.BIN 512 MiB: ${(await chrome.evaluate(`document.getElementById("status").textContent`)).slice(0, 120)}`);
  await chrome.close();
  fs.rmSync(file);
}
{
  const { baseline, after } = await clearRounds();
  console.log(`4000 x 4000 packed and cleared: over the baseline (${round(baseline)} MiB PSS), ${round(after[0][0])} MiB ` +
              `after the first round (${after[0][1]}), ${round(after[1][0])} MiB after the fifth (${after[1][1]})`);
}
if (profile) {
  const r = await packMany(1000, { cpuProfile: true }), { total, top } = summarise(r.profile);
  console.log(`profile of the page's thread, 1000 pictures (${round(r.seconds, 2)} s in all, ${round(total / 1000, 2)} s sampled), self time:`);
  for (const [name, ms] of top) console.log(`  ${round(ms).padStart(6)} ms  ${name}`);
}
fs.rmSync(scratch, { recursive: true, force: true });
