// What both programs do first: make standard input, output and error safe to
// use and safe to leave alone.
// - A descriptor 0, 1 or 2 that the program was started without (`2>&-`, as
//   cron and some services start programs) is opened on the null device, so
//   that no file the program opens can take its number and receive the report
//   or the messages. Git and OpenSSH do the same.
// - SIGPIPE is ignored: a report into a closed pipe (`| head -1`) is a write
//   that fails, which the program reports as a fault, rather than a death
//   that leaves its work half done.
// (Windows needs neither: see standard_streams.cc.)
#ifndef RGB565PACK_FILES_STANDARD_STREAMS_H_
#define RGB565PACK_FILES_STANDARD_STREAMS_H_

namespace rgb565pack {

void PrepareStandardStreams();

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_STANDARD_STREAMS_H_
