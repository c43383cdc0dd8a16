// Put before the module's JavaScript (emcc --pre-js). The module's WebAssembly
// is inside the page, as base64 (-sSINGLE_FILE). Emscripten first tries to
// fetch() that data: URL, which the page's Content-Security-Policy refuses
// (connect-src 'none'): two errors in the browser's console on every load,
// before it falls back to decoding the base64 itself. With no fetch in the
// module's scope, it decodes at once. The module fetches nothing else.
var fetch;
