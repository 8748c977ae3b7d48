// Whole files in and out.
//
// Reading looks at what the path names before opening it, opens without blocking, and checks the
// open file again (the path may have changed in between): only a regular file of at most the
// caller's limit is read, in chunks, stopping as soon as it grows past the limit.
//
// Replacing takes an advisory lock on the folder (flock on a lock file there, so other processes
// of the game wait their turn), creates a temporary file of a fresh random name beside the target
// with O_CREAT | O_EXCL | O_NOFOLLOW (never someone else's file, never through a link), writes and
// syncs it, renames it over the target and syncs the folder so the rename itself is durable. A
// crash leaves the old file or the new one, plus at worst a temporary file, which the next start
// removes under the same lock.

#include "engine/platform/file_io.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

namespace {

namespace fs = std::filesystem;

std::string errorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // The error of close(2) matters for a file just written: it can report a failed write-back.
    int close() {
        if (fd_ < 0) {
            return 0;
        }
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Why a file of this mode is not read; empty for a regular file.
std::string notRegular(mode_t mode) {
    if (S_ISREG(mode)) {
        return {};
    }
    if (S_ISDIR(mode)) {
        return "it is a folder";
    }
    if (S_ISFIFO(mode)) {
        return "it is a named pipe";
    }
    if (S_ISCHR(mode)) {
        return "it is a character device";
    }
    if (S_ISBLK(mode)) {
        return "it is a block device";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket";
    }
    return "it is not a file";
}

// Why this file is not read, or empty when it may be.
std::string refusal(const fs::path& file, const struct stat& status, std::size_t maxBytes) {
    if (const std::string why = notRegular(status.st_mode); !why.empty()) {
        return fmt::format("not reading {}: {}, not a regular file", quoted(file), why);
    }
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        return fmt::format("not reading {}: it holds {} bytes, more than the {} allowed",
                           quoted(file), status.st_size, maxBytes);
    }
    return {};
}

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Twelve characters that no other call, thread or process is likely to produce; the exclusive
// creation catches the rest.
std::string uniqueSuffix() {
    static const std::uint64_t seed = [] {
        std::uint64_t value = 0;
        if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value) {
            value = static_cast<std::uint64_t>(
                std::chrono::steady_clock::now().time_since_epoch().count());
        }
        return value;
    }();
    static std::atomic<std::uint64_t> counter{0};
    // The process id counts at each call: forked processes share the seed and the counter.
    std::uint64_t bits = mix(seed ^ mix(static_cast<std::uint64_t>(::getpid())) ^
                             mix(counter.fetch_add(1, std::memory_order_relaxed)));
    static constexpr char DIGITS[] = "abcdefghijklmnopqrstuvwxyz012345";
    std::string suffix(12, 'a');
    for (char& c : suffix) {
        c = DIGITS[bits & 31u];
        bits >>= 5;
    }
    return suffix;
}

bool isTemporaryOf(const std::string& name, const std::string& mark) {
    return name.size() >= mark.size() && name.compare(0, mark.size(), mark) == 0 &&
           (name.size() == mark.size() || name[mark.size()] == '-');
}

std::vector<fs::path> temporariesOf(const fs::path& file) {
    const std::string mark = file.filename().string() + std::string(TEMPORARY_MARK);
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folderOf(file), error), end; !error && it != end;
         it.increment(error)) {
        if (isTemporaryOf(it->path().filename().string(), mark)) {
            found.push_back(it->path());
        }
    }
    return found;
}

const char* stepName(WriteStep step) {
    switch (step) {
        case WriteStep::OpenTemporary:
            return "creating the temporary file";
        case WriteStep::WriteTemporary:
            return "writing the temporary file";
        case WriteStep::SyncTemporary:
            return "syncing the temporary file";
        case WriteStep::Rename:
            return "the rename";
        case WriteStep::SyncFolder:
            break;
    }
    return "syncing the folder";
}

}  // namespace

Result<std::optional<std::string>> readFileIfPresent(const fs::path& file, std::size_t maxBytes) {
    // A look before opening: opening some devices does something by itself.
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::optional<std::string>();
        }
        return Error{fmt::format("cannot read {}: {}", quoted(file), errorText(errno))};
    }
    if (std::string why = refusal(file, status, maxBytes); !why.empty()) {
        return Error{std::move(why)};
    }
    FileDescriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::optional<std::string>();
        }
        return Error{fmt::format("cannot read {}: {}", quoted(file), errorText(errno))};
    }
    if (::fstat(in.get(), &status) != 0) {
        return Error{fmt::format("cannot read {}: {}", quoted(file), errorText(errno))};
    }
    if (std::string why = refusal(file, status, maxBytes); !why.empty()) {
        return Error{std::move(why)};
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error{fmt::format("cannot read {}: {}", quoted(file), errorText(errno))};
        }
        if (got == 0) {
            return std::optional<std::string>(std::move(text));
        }
        if (text.size() + static_cast<std::size_t>(got) > maxBytes) {
            return Error{fmt::format("not reading {}: it grew past the {} bytes allowed",
                                     quoted(file), maxBytes)};
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

Result<std::string> readFile(const fs::path& file, std::size_t maxBytes) {
    Result<std::optional<std::string>> read = readFileIfPresent(file, maxBytes);
    if (!read) {
        return read.failure();
    }
    if (!*read) {
        return Error{fmt::format("cannot read {}: there is no such file", quoted(file))};
    }
    return std::move(**read);
}

Result<FolderLock> FolderLock::acquire(const fs::path& folder) {
    const fs::path path = folder / std::string(FILE_NAME);
    FolderLock lock(::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.fd_ < 0) {
        return Error{fmt::format("cannot lock the folder {}: {}: {}", quoted(folder),
                                 quoted(path.filename()), errorText(errno))};
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MILLISECONDS);
    for (;;) {
        if (::flock(lock.fd_, LOCK_EX | LOCK_NB) == 0) {
            return lock;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return Error{
                fmt::format("cannot lock the folder {}: {}", quoted(folder), errorText(errno))};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Error{fmt::format("another process has held the lock on the folder {} for {} ms",
                                     quoted(folder), WAIT_MILLISECONDS)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderLock::~FolderLock() {
    // Closing the last descriptor of the open file releases the lock.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Result<void> writeFileAtomically(const fs::path& file, std::string_view bytes,
                                 const WriteFaultHook& faultHook) {
    const fs::path folder = folderOf(file);
    const auto failed = [&file](std::string_view what, int error) {
        return Error{fmt::format("cannot replace {}: {}: {}; the previous file is unchanged",
                                 quoted(file), what, errorText(error))};
    };
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        return failed("cannot make its folder", made.value());
    }
    Result<FolderLock> lock = FolderLock::acquire(folder);
    if (!lock) {
        return Error{fmt::format("cannot replace {}: {}; the previous file is unchanged",
                                 quoted(file), lock.error())};
    }

    const auto fault = [&faultHook](WriteStep step) {
        return faultHook ? faultHook(step) : WriteFault::None;
    };
    const auto crash = [&file](WriteStep step) {
        return Error{fmt::format("replacing {}: a crash before {}", quoted(file), stepName(step))};
    };

    WriteFault step = fault(WriteStep::OpenTemporary);
    if (step == WriteFault::Crash) {
        return crash(WriteStep::OpenTemporary);
    }
    fs::path temporary;
    int fd = -1;
    int openError = EIO;
    for (int attempt = 0; step == WriteFault::None && attempt < 100; ++attempt) {
        temporary = file;
        temporary += std::string(TEMPORARY_MARK) + "-" + uniqueSuffix();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    S_IRUSR | S_IWUSR);
        openError = errno;
        if (fd >= 0 || openError != EEXIST) {
            break;
        }
    }
    FileDescriptor out(fd);
    if (!out) {
        return failed("cannot create a temporary file beside it", openError);
    }
    const auto fail = [&](std::string_view what, int error) {
        out.close();
        ::unlink(temporary.c_str());
        return failed(what, error);
    };

    step = fault(WriteStep::WriteTemporary);
    if (step == WriteFault::Crash) {
        (void)writeAll(out.get(), bytes.substr(0, bytes.size() / 2));
        return crash(WriteStep::WriteTemporary);
    }
    if (const int error = step == WriteFault::Error ? EIO : writeAll(out.get(), bytes)) {
        return fail("cannot write the temporary file", error);
    }

    step = fault(WriteStep::SyncTemporary);
    if (step == WriteFault::Crash) {
        return crash(WriteStep::SyncTemporary);
    }
    const int syncError = step == WriteFault::Error ? EIO : (::fsync(out.get()) == 0 ? 0 : errno);
    const int closeError = out.close();
    if (syncError || closeError) {
        return fail("cannot flush the temporary file", syncError ? syncError : closeError);
    }

    step = fault(WriteStep::Rename);
    if (step == WriteFault::Crash) {
        return crash(WriteStep::Rename);
    }
    if (const int error = step == WriteFault::Error
                              ? EIO
                              : (::rename(temporary.c_str(), file.c_str()) == 0 ? 0 : errno)) {
        return fail("cannot rename the temporary file over it", error);
    }

    // Without this the rename itself may not survive a power cut.
    step = fault(WriteStep::SyncFolder);
    if (step == WriteFault::Crash) {
        return crash(WriteStep::SyncFolder);
    }
    int error = EIO;
    if (step == WriteFault::None) {
        const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        error = !folderFd ? errno : (::fsync(folderFd.get()) == 0 ? 0 : errno);
    }
    // Some file systems cannot sync a folder; the rename is as safe there as it can be.
    if (error && error != EINVAL) {
        return Error{fmt::format(
            "replaced {} but cannot sync its folder: {}; the new file may not survive a power cut",
            quoted(file), errorText(error))};
    }
    return {};
}

Result<void> removeLeftoverTemporaries(const fs::path& file) {
    // Most starts find nothing, and then the folder needs no lock (nor to be writable).
    if (temporariesOf(file).empty()) {
        return {};
    }
    const fs::path folder = folderOf(file);
    Result<FolderLock> lock = FolderLock::acquire(folder);
    if (!lock) {
        return Error{
            fmt::format("cannot clear the temporary files of {}: {}", quoted(file), lock.error())};
    }
    // Looked for again under the lock: a replacement that was running has finished by now.
    std::string stuck;
    for (const fs::path& temporary : temporariesOf(file)) {
        if (::unlink(temporary.c_str()) == 0 || errno == ENOENT) {
            continue;
        }
        int error = errno;
        if (error == EISDIR || error == EPERM) {
            if (::rmdir(temporary.c_str()) == 0) {
                continue;
            }
            error = errno;
        }
        stuck += fmt::format("{}{} ({})", stuck.empty() ? "" : ", ", quoted(temporary),
                             errorText(error));
    }
    if (!stuck.empty()) {
        return Error{"cannot remove the leftover temporary " + stuck};
    }
    return {};
}

}  // namespace engine
