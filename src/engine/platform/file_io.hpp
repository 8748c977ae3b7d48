#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/result.hpp"

namespace engine {

// Whole files in and out, the one way the engine reads or replaces a file it does not stream.

// The whole of a regular file of at most `maxBytes`. FIFOs, devices, sockets and folders are
// refused without reading (and without blocking), and so is a file that holds or grows past
// `maxBytes`. The error names the file and says why.
Result<std::string> readFile(const std::filesystem::path& file, std::size_t maxBytes);
// The same, but no file there (nor its folder) is no error: an empty optional.
Result<std::optional<std::string>> readFileIfPresent(const std::filesystem::path& file,
                                                     std::size_t maxBytes);

// The steps of replacing a file, in order. A crash before Rename leaves the old file; after it,
// the new one.
enum class WriteStep { OpenTemporary, WriteTemporary, SyncTemporary, Rename, SyncFolder };

// What a fault hook makes of a step, for tests.
enum class WriteFault {
    None,
    // The process "dies" just before the step: nothing is cleaned up. A crash at WriteTemporary
    // leaves half of the bytes in the temporary file.
    Crash,
    // The step's system call fails with an I/O error and the usual error handling runs.
    Error,
};
using WriteFaultHook = std::function<WriteFault(WriteStep)>;

// Replaces `file` with `bytes` so that a crash or a power cut leaves one whole file or the other,
// and so that other processes writing into the same folder never spoil it: while holding the
// folder's lock, a temporary file of a name of its own is created beside the file (exclusively,
// never through a link), written, synced, renamed over the file, and the folder is synced. A
// missing folder is made. On failure the previous file stays (but for a failed folder sync, after
// which the new file is in place) and no temporary file is left.
Result<void> writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                 const WriteFaultHook& faultHook = {});

// Removes the temporary files that interrupted replacements of `file` left beside it. It takes
// the folder's lock first, so a replacement in progress in another process is left alone. The
// error names what could not be removed.
Result<void> removeLeftoverTemporaries(const std::filesystem::path& file);

// An advisory lock on a folder (flock on FolderLock::FILE_NAME in it), held while alive. Every
// process that replaces files through writeFileAtomically takes it, so they go one at a time.
class FolderLock {
  public:
    static constexpr std::string_view FILE_NAME = ".lock";
    // How long acquire() waits for another holder before giving up.
    static constexpr int WAIT_MILLISECONDS = 5000;

    static Result<FolderLock> acquire(const std::filesystem::path& folder);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

  private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Temporary files of a replacement are named <file name> + TEMPORARY_MARK + a unique suffix.
inline constexpr std::string_view TEMPORARY_MARK = ".tmp";

}  // namespace engine
