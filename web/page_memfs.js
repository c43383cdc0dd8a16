// Put after the module's JavaScript (emcc --post-js). Emscripten's in-memory
// file system grows a file by an eighth at a time once it passes 1 MiB, so a
// BMPDATA.BIN of 300 MB is copied over some fifty times, eight times its size
// in all, as it grows. Grow by half instead: at most twice its size copied,
// and no more than half of it unused.
MEMFS.expandFileStorage = function (node, newCapacity) {
  var previous = node.contents ? node.contents.length : 0;
  if (previous >= newCapacity) return;
  newCapacity = Math.max(newCapacity, Math.floor(previous * 1.5), 256);
  var old = node.contents;
  node.contents = new Uint8Array(newCapacity);
  if (node.usedBytes > 0) node.contents.set(old.subarray(0, node.usedBytes), 0);
};
