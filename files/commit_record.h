// CommitRecord: the record of a replace under way (".rgb565pack-commit"),
// which Replacement (replacement.h) puts in each folder that holds a file it
// replaces, and which the next run reads to finish a replace that a killed
// run left half done.
//
// A record is input from whoever can write its folder, and may have been
// carried to another folder by a copy or a move. So it can only name the
// tool's own files in its own folder: each of its files is a plain name there
// (no separator, no "..", not absolute), its new file is that name's marked
// temporary (".NAME.rgb565pack-XXXXXX", output_file.h) in the same folder, and
// so is the old file's second name, if any. A file that the commit removes
// has no new file: it waits while it is there, and is done once it is gone. A record that breaks
// any rule, is cut short, was written by another version, or is not a regular file at all (a
// folder, a FIFO, a link) is not trusted: ReadCommitRecord says why, and nothing it names is acted
// on.
#ifndef RGB565PACK_FILES_COMMIT_RECORD_H_
#define RGB565PACK_FILES_COMMIT_RECORD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/status.h"

namespace rgb565pack {

constexpr char kCommitRecordName[] = ".rgb565pack-commit";

struct CommitRecord {
  struct Entry {
    std::string name;     // the file replaced, in the record's folder
    std::string fresh;    // its new file, until it is renamed over `name`;
                          // empty for a file that the commit removes
    std::string keeper;   // the old file's second name; empty for none
    uint64_t length = 0;  // the new file's length and modification time: after
    int64_t changed = 0;  // the rename, `name` holds them
  };
  std::string id;    // the commit's, the same in each of its records
  size_t parts = 1;  // how many folders hold a record of the commit
  std::vector<Entry> entries;
};

// The record's bytes.
std::string CommitRecordText(const CommitRecord& record);

// What a folder holds under the record's name.
struct RecordInFolder {
  std::string path;        // the record's path; empty when there is none
  std::string doubt;       // why it is not trusted ("it names ../x, ..."); empty when it is
  bool is_folder = false;  // a folder: no commit can replace it
  CommitRecord record;     // what it says, where it is trusted
  FileFacts facts;         // what it is
  // Of the files it names, how many new files wait to be renamed, and how
  // many are in place already (the new length and time, where the new file
  // is gone). A file that is neither, or a new file that is not a regular
  // file, is a doubt: a copy or a move made during a replace, say.
  size_t waiting = 0, done = 0;
};

// Looks for the record in `folder` and reads it, through no link, then looks
// at the files it names. Fails only where the system fails (the folder
// cannot be searched, a disk error).
Status ReadCommitRecord(FileSystem& files, const std::string& folder, RecordInFolder* found);

// "PATH is a record of a replace that rgb565pack does not trust: DOUBT", for
// a record with a doubt.
std::string UntrustedRecord(const RecordInFolder& found);

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_COMMIT_RECORD_H_
