#pragma once
// Whether an internet connection is available: asks the update server (when one is
// set) for its test file and, when something else answers, a second well-known site.

namespace online {

// True when the update server's test file reads exactly "prova", or when it answers
// something else (or no update server is set) and the second site answers a
// non-empty page. Any failure (no connection, an error status, a time-out) is false;
// it never reports anything.
// Blocks the calling thread for at most two requests.
bool InternetAvailable();

}  // namespace online
