// Put after the module's JavaScript (emcc --post-js). Emscripten's in-memory
// file system grows a file by an eighth at a time once it passes 1 MiB, so a
// BMPDATA.BIN of 300 MB is copied over some fifty times as it grows, and
// every copy lands in memory the browser must map afresh, which costs more
// than the copy itself.
//
// Instead, a file that passes 256 KiB gets room at once for the most that the
// page packs (1 GiB, PageSession::kMostPixelBytes): the browser maps that
// memory only as it is written, so the room costs nothing until it is used,
// and nothing is copied again. Where the browser cannot give that much (a
// 32-bit browser), or a file would pass it, the file grows by half.
var PAGE_FILE_ROOM = 1073741824;
MEMFS.expandFileStorage = function (node, newCapacity) {
  var previous = node.contents ? node.contents.length : 0;
  if (previous >= newCapacity) return;
  var old = node.contents, room = null;
  if (newCapacity > 262144 && newCapacity <= PAGE_FILE_ROOM && previous < PAGE_FILE_ROOM) {
    try { room = new Uint8Array(PAGE_FILE_ROOM); } catch (e) { room = null; }
  }
  node.contents = room || new Uint8Array(Math.max(newCapacity, Math.floor(previous * 1.5), 256));
  if (node.usedBytes > 0) node.contents.set(old.subarray(0, node.usedBytes), 0);
};
