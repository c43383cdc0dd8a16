// Headless Chromium, driven over the DevTools protocol with Node's own
// WebSocket (node --experimental-websocket), for the page's test and its
// benchmark. openChromium() starts a browser with a new profile and one page.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export async function openChromium(chromium) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "rgb565pack_chromium_"));
  const browser = spawn(chromium, ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader", `--user-data-dir=${profile}`, "--remote-debugging-port=0", "about:blank"], { stdio: "ignore", detached: true });
  // A script that stops on an exception leaves no browser behind.
  process.on("exit", () => {
    try { process.kill(-browser.pid, "SIGKILL"); } catch { /* closed already */ }
    fs.rmSync(profile, { recursive: true, force: true });
  });
  // Chromium creates DevToolsActivePort before it has written both lines
  // (port, then the browser's path), so wait for the whole of it; a loaded
  // machine can take many seconds to start a browser.
  const portFile = path.join(profile, "DevToolsActivePort");
  let port, browserPath;
  for (let i = 0; i < 1200; i++) {
    const lines = fs.existsSync(portFile) ? fs.readFileSync(portFile, "utf8").split("\n") : [];
    if (/^\d+$/.test(lines[0] ?? "") && /^\/devtools\/browser\/[0-9a-f-]{36}$/.test(lines[1] ?? "")) {
      [port, browserPath] = lines;
      break;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  if (port === undefined) {
    process.kill(-browser.pid, "SIGKILL");
    throw new Error(`${chromium} did not open its DevTools port within 60 s`);
  }
  const socket = new WebSocket(`ws://127.0.0.1:${port}${browserPath}`);
  await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = reject; });
  let nextId = 1;
  const pending = new Map(), listeners = [];
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    if (message.id && pending.has(message.id)) {
      const { resolve, reject } = pending.get(message.id); pending.delete(message.id);
      message.error ? reject(new Error(JSON.stringify(message.error))) : resolve(message.result);
    } else for (const listen of listeners) listen(message);
  };
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++; pending.set(id, { resolve, reject });
    socket.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
  });
  const { targetId } = await send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
  const page = (method, params) => send(method, params, sessionId);
  const evaluate = async (expression) =>
    (await page("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true })).result.value;
  const waitFor = async (expression, seconds = 60) => {
    for (let i = 0; i < seconds * 20; i++) { if (await evaluate(expression)) return true; await new Promise((r) => setTimeout(r, 50)); }
    return false;
  };
  // Gives the files to the page's file input.
  const give = async (selector, files) => {
    const { root } = await page("DOM.getDocument");
    const { nodeId } = await page("DOM.querySelector", { nodeId: root.nodeId, selector });
    await page("DOM.setFileInputFiles", { nodeId, files });
  };
  await page("Page.enable");
  await page("Runtime.enable");
  // Ends the browser and every process it started (its own process group).
  const close = async () => {
    socket.close();
    const exited = new Promise((resolve) => browser.once("exit", resolve));
    process.kill(-browser.pid, "SIGKILL");
    await exited;
    await new Promise((r) => setTimeout(r, 200));
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  };
  return { browser, send, page, evaluate, waitFor, give, listeners, close };
}
