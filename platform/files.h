// Whole-file reads and writes and the temporary-directory query, for the bank files.
//
// The bank files live in a temporary directory that other users may share (/tmp), so both
// operations guard against names planted there: a write never goes through a symbolic link or
// into another user's file, and a read never follows a link or takes another user's file.
//
// A path is a narrow string (platform/paths.h): the file system's bytes on Linux, UTF-8 on
// Windows, where '\' separates as '/' does and paths past 260 characters work. On Windows a
// link is any reparse point (a symbolic link or a junction). The temporary directory of Windows
// belongs to the user alone, so there no file of another user is looked for; instead a file
// another process holds open for writing or with no sharing (a sharing violation) cannot be
// read.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace quivella {

// Writes data as the whole content of the file at path and returns true on success.
//
// The bytes go into a new file in the same directory (mode 0644 on Linux; on Windows opened with
// no sharing), which then replaces the name
// in one rename. So a reader sees the earlier file or the new one, never a partial one; a name
// planted as a symbolic link is replaced, not written through; and a write that fails at any
// point leaves the earlier file as it was and removes the new one. An empty path, a path that
// ends in '/' and a final name longer than a file system accepts fail at once and touch nothing.
bool WriteWholeFile(std::string_view path, std::string_view data);

// The largest file ReadWholeText takes: far above any bank (the larger one is 14 kB, the largest
// synthetic one the benchmarks build about 14 MB), and far below the 2 GiB at which a length
// would no longer fit the 32-bit counts of the text conversions.
inline constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;

// Returns the bytes of the file at path, as many as its length at open, as they stand.
//
// Gives nothing when the file cannot be read: it is missing, a symbolic link, anything but a
// regular file, owned by another user, unreadable, or longer than maxBytes.
std::optional<Bytes> ReadWholeFile(std::string_view path, std::size_t maxBytes = kMaxReadBytes);

// Returns the text of the file at path: as many bytes as its length at open, ending before the
// first NUL byte or before the first 0x1A that begins a character (a byte of 0x80 or above begins
// a two-byte character). Bytes are taken as they stand, CR LF included. An empty file gives the
// empty text.
//
// Gives nothing when ReadWholeFile gives nothing.
std::optional<Text> ReadWholeText(std::string_view path, std::size_t maxBytes = kMaxReadBytes);

// Removes what WriteWholeFile(path, contents) leaves behind when the process ends between
// creating its new file and renaming it: the hidden files beside path named "." + the final
// name + ".quivella-new-XXXXXX" (six letters or digits), when they are regular files of this
// user, last modified before cutoff, whose bytes are the start of contents. Everything else
// stays: links and whatever they lead to, other users' files, newer files (a copy of the program
// writing at this moment keeps its new file), and any file with other bytes, whatever its name.
// Only the entry a name stands for is ever removed, never a file a link leads to. A path
// WriteWholeFile would refuse touches nothing. Returns how many files were removed.
std::size_t RemoveLeftoverNewFiles(std::string_view path, std::string_view contents,
                                   std::chrono::system_clock::time_point cutoff);

// Returns text cut before the first NUL byte or the first 0x1A that begins a character.
Text CutAtTextEnd(std::string_view bytes);

// Returns the system's temporary directory with its trailing separator, or nothing when the
// system names none the program can use.
//
// On Linux the directory is the first non-empty one of TMPDIR, TMP, TEMP and TEMPDIR, else /tmp,
// and nothing comes back when it is longer than 254 bytes with its separator, the bound the
// query has always had there. On Windows it is the whole path GetTempPathW names, of any length
// (the file functions above take paths past 260 characters), in its narrow form; nothing comes
// back only when the query fails.
std::optional<Text> QueryTempPath();

}  // namespace quivella
