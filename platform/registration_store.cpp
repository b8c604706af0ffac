// The registration store: a small text file of class id -> module path, class name, threading model.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>

#include "platform/internal.h"
#include "platform/runtime.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Registration store: one line per class, tab-separated:
//   {CLSID}  class name  module path  threading model  library name
// ---------------------------------------------------------------------------------------------
namespace {
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) return found->pw_dir;
    return {};
}

// The largest store: a few thousand classes. Lookups read no larger one (it is not a store of ours), and no
// rewrite leaves one.
constexpr std::size_t kStoreLimit = 1 << 20;

// One line of the store as it is read: its first bytes, line end included (all of them when it is at most
// kStoreLimit + 1 bytes long), its whole length and how many tabs it holds.
struct Line {
    std::string_view bytes;
    std::size_t length = 0;
    std::size_t tabs = 0;
    bool ended = false;  // by a line end ("\n" or "\r\n"); only the last line may have none
    // The line without its line end; a line held whole only.
    std::string_view text() const {
        std::string_view t = bytes;
        if (ended) t.remove_suffix(t.size() > 1 && t[t.size() - 2] == '\r' ? 2 : 1);
        return t;
    }
};

// Splits the store into lines as it is read, piece by piece, holding no more of a line than kStoreLimit + 1
// bytes: what a store of any size keeps of a line it could still hold whole.
class LineSplitter {
public:
    // Hands each line that ends in `piece` to `take`.
    template <class Take>
    void add(std::string_view piece, Take&& take) {
        while (!piece.empty()) {
            const std::size_t newline = piece.find('\n');
            const std::string_view part =
                piece.substr(0, newline == std::string_view::npos ? piece.size() : newline + 1);
            if (held_.size() <= kStoreLimit) held_.append(part.substr(0, kStoreLimit + 1 - held_.size()));
            line_.length += part.size();
            line_.tabs += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\t'));
            piece.remove_prefix(part.size());
            if (newline != std::string_view::npos) {
                line_.ended = true;
                hand(take);
            }
        }
    }
    // Hands a last line without a line end to `take`.
    template <class Take>
    void finish(Take&& take) {
        if (line_.length > 0) hand(take);
    }

private:
    template <class Take>
    void hand(Take& take) {
        line_.bytes = held_;
        take(static_cast<const Line&>(line_));
        line_ = {};
        held_.clear();
    }
    std::string held_;
    Line line_;
};

// The class id of a line that is an entry: exactly five tab-separated fields, the first a class id. A line
// of more fields is not one of ours.
bool entryOf(const Line& line, CLSID& id) {
    if (line.tabs != 4) return false;
    return guidFromString(line.bytes.substr(0, line.bytes.find('\t')), id);
}

// The entry a line holds, when it is held whole.
bool parseLine(const Line& whole, RegisteredClass& out) {
    CLSID id;
    if (whole.bytes.size() != whole.length || !entryOf(whole, id)) return false;
    std::string_view line = whole.text();
    std::string_view fields[5];
    for (std::string_view& field : fields) {
        const std::size_t tab = line.find('\t');
        field = line.substr(0, tab);
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    RegisteredClass e;
    e.clsid = id;
    e.className = fields[1];
    e.modulePath = fields[2];
    e.threadingModel = fields[3];
    e.libraryName = fields[4];
    out = std::move(e);
    return true;
}

bool fieldOk(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

std::mutex& storeMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// The store opened for reading: missing, it reads as empty. Only a regular file is read. It is opened without
// blocking, so that a FIFO at its path holds nobody up.
class StoreFile {
public:
    explicit StoreFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        if (fd_ < 0)
            error_ = errno == ENOENT || errno == ENOTDIR ? 0 : errno;
        else if (fstat(fd_, &st_) != 0)
            error_ = errno;
        else if (!S_ISREG(st_.st_mode))
            error_ = S_ISDIR(st_.st_mode) ? EISDIR : EINVAL;
    }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;
    ~StoreFile() {
        if (fd_ >= 0) close(fd_);
    }
    // 0, or the error when it exists but cannot be read.
    int error() const { return error_; }
    bool exists() const { return fd_ >= 0; }
    const struct stat& status() const { return st_; }
    std::size_t size() const { return exists() ? static_cast<std::size_t>(st_.st_size) : 0; }

    // Reads it, handing each piece to `take`: 0, or the error; EFBIG when it holds more than `limit` bytes,
    // told by its size before anything is read (or as it grows).
    template <class Take>
    int read(std::size_t limit, Take&& take) const {
        if (error_ || !exists()) return error_;
        if (size() > limit) return EFBIG;
        char buffer[1 << 15];
        std::size_t total = 0;
        for (;;) {
            const ssize_t n = pread(fd_, buffer, sizeof buffer, static_cast<off_t>(total));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return 0;
            total += static_cast<std::size_t>(n);
            if (total > limit) return EFBIG;
            take(std::string_view(buffer, static_cast<std::size_t>(n)));
        }
    }
    // Copies its bytes from `from` to `to` into `out`: 0, or the error.
    int copy(std::size_t from, std::size_t to, int out) const;

private:
    int fd_;
    struct stat st_ {};
    int error_ = 0;
};

// A write or removal refused: `code`, with the reason as this thread's error info.
HRESULT refuse(HRESULT code, const std::string& reason) {
    SetErrorInfo(code, u"registration store", fromUtf8(reason));
    return code;
}

// Whether the system refused an operation for want of permission.
bool refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The answer to a write or removal that failed with `error`, and why it failed while it did `what`.
HRESULT codeOf(int error) { return refused(error) ? E_ACCESSDENIED : REGDB_E_WRITEREGDB; }
std::string reasonOf(int error, const std::string& what) {
    // StoreFile's answer to a file that is not a regular file
    return what + ": " +
           (error == EINVAL ? "not a regular file" : std::error_code(error, std::generic_category()).message());
}

HRESULT failure(int error, const std::string& what) { return refuse(codeOf(error), reasonOf(error, what)); }

// Who owns a file, and its mode: "owner NAME (uid N), group NAME (gid N), mode 0600".
std::string ownership(const struct stat& st) {
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* user = nullptr;
    struct group gr {};
    struct group* group = nullptr;
    std::string text = "owner ";
    if (getpwuid_r(st.st_uid, &pw, buf.data(), buf.size(), &user) == 0 && user) text.append(user->pw_name) += ' ';
    text += "(uid " + std::to_string(st.st_uid) + "), group ";
    if (getgrgid_r(st.st_gid, &gr, buf.data(), buf.size(), &group) == 0 && group) text.append(group->gr_name) += ' ';
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return text + "(gid " + std::to_string(st.st_gid) + "), mode " + mode;
}

// The folder that holds a path's last component.
fs::path folderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The file a store path names, symbolic links followed: the store is rewritten there, not over a link.
// A path that is not there (yet) stays as it is. As the kernel's protected-symlinks rule has it, a link in
// a sticky, world-writable folder is followed only when its owner is the caller or the folder's owner.
// 0, or the error.
int resolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return 0;
        struct stat folder {};
        if (stat(folderOf(path).c_str(), &folder) != 0) return errno;
        if ((folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) && link.st_uid != geteuid() &&
            link.st_uid != folder.st_uid)
            return EACCES;
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) return ec.value();
        path = (target.is_absolute() ? target : fs::path(path).parent_path() / target).string();
    }
    return ELOOP;
}

// A store that we may not change: without any write permission, or one the system refuses us.
bool readOnly(const std::string& path, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return access(path.c_str(), W_OK) != 0 && refused(errno);
}

// A new temporary file in the folder of `mode` (less the umask): NAME.tmp. and a name nobody can guess, created
// by this call (never a file that was there, never through a link). -1 with errno set when none can be made.
int makeTemporary(int folder, const std::string& prefix, mode_t mode, std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char random[12];
        std::size_t got = 0;
        while (got < sizeof random) {
            const ssize_t n = getrandom(random + got, sizeof random - got, 0);
            if (n < 0 && errno != EINTR) return -1;
            if (n > 0) got += static_cast<std::size_t>(n);
        }
        name = prefix;
        for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives a new file the owner and group of `like`. Only root may give a file away: others keep the owner
// theirs, and the group too when they are not in it.
bool takeOwner(int fd, const struct stat& like) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    if ((st.st_uid != like.st_uid || st.st_gid != like.st_gid) && fchown(fd, like.st_uid, like.st_gid) != 0) {
        if (geteuid() == 0) return false;
        if (st.st_gid != like.st_gid) fchown(fd, static_cast<uid_t>(-1), like.st_gid);
    }
    return true;
}

// Gives a new file the owner, group and mode of `like` (whatever the umask).
bool takeOwnership(int fd, const struct stat& like) {
    return takeOwner(fd, like) && fchmod(fd, like.st_mode & 07777) == 0;
}

// The store's writers: whoever may write the store, or the folder that holds it (and so replace the store).
struct Writers {
    const struct stat* store;  // null: no store yet
    struct stat folder;

    // Whether the group `gid` writes the store or its folder.
    bool group(gid_t gid) const {
        return (store && store->st_gid == gid && (store->st_mode & S_IWGRP)) ||
               (folder.st_gid == gid && (folder.st_mode & S_IWGRP));
    }
    // The group that a lock file shares with: the store's where it writes, else the folder's where it writes
    // (the group that may make the store when there is none); none when no group writes.
    std::optional<gid_t> lockGroup() const {
        if (store && group(store->st_gid)) return store->st_gid;
        if (group(folder.st_gid)) return folder.st_gid;
        return std::nullopt;
    }
};

// Holds the writers' lock while the store is rewritten (other processes too): an exclusive flock on
// NAME.lock beside the store, never on the folder, which anybody who may read it could hold. Only the
// store's writers may open the lock file: one we make is the store's owner's where we may give it away, of
// mode 0660 with the writers' group when a group writes the store or its folder, else 0600. One of ours of
// mode 0600 is opened so to that group when it now writes. A lock file that was there is used only when it
// is a regular file that nobody but the writers may open, of ours, the store's owner's, or (outside a
// sticky folder) of the writers' group; else the rewrite is refused with the reason. The lock file is
// never removed, nor reached through a link. The rewrite takes place in the folder held, whatever its path
// names meanwhile.
class StoreLock {
public:
    StoreLock(const fs::path& folder, const std::string& store)
        : folder_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          name_(fs::path(store).filename().string() + ".lock"),
          path_((folder / name_).string()) {
        if (folder_ < 0) {
            fail(errno, "cannot open the folder " + folder.string());
            return;
        }
        struct stat st {};
        Writers writers{stat(store.c_str(), &st) == 0 ? &st : nullptr, {}};
        if (fstat(folder_, &writers.folder) != 0) {
            fail(errno, "cannot read the folder " + folder.string());
            return;
        }
        if (!openLock(writers)) return;
        int result;
        while ((result = flock(lock_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result != 0) fail(errno, "cannot lock " + path_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock() {
        if (lock_ >= 0) close(lock_);
        if (folder_ >= 0) close(folder_);
    }
    int folder() const { return folder_; }
    bool held() const { return code_ == S_OK; }
    // Why the lock is not held, as this thread's error info too.
    HRESULT failure() const { return refuse(code_, reason_); }

private:
    // Opens the lock file, made if it is not there: false when it is refused or fails.
    bool openLock(const Writers& writers) {
        bool made = false;
        for (int attempt = 0; attempt < 8 && lock_ < 0; ++attempt) {
            lock_ = openat(folder_, name_.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            made = lock_ >= 0;
            if (made) break;
            if (errno != EEXIST) return fail(errno, "cannot make the lock file " + path_);
            lock_ = openat(folder_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (lock_ < 0 && errno == ELOOP) return refuseLock(REGDB_E_WRITEREGDB, "is a symbolic link");
            if (lock_ < 0 && errno == EACCES)
                return refuseLock(E_ACCESSDENIED, "may not be opened by uid " + std::to_string(geteuid()));
            if (lock_ < 0 && errno != ENOENT) return fail(errno, "cannot open the lock file " + path_);
        }
        if (lock_ < 0) return fail(ENOENT, "cannot open the lock file " + path_);
        struct stat lock {};
        if (fstat(lock_, &lock) != 0) return fail(errno, "cannot read the lock file " + path_);
        if (S_ISREG(lock.st_mode) && lock.st_uid == geteuid() && (made || (lock.st_mode & 07777) == 0600)) {
            share(writers, made);
            if (fstat(lock_, &lock) != 0) return fail(errno, "cannot read the lock file " + path_);
        }
        const bool group = writers.group(lock.st_gid);
        if (!S_ISREG(lock.st_mode)) return refuseLock(REGDB_E_WRITEREGDB, "is not a regular file");
        if ((lock.st_mode & S_IRWXO) || ((lock.st_mode & S_IRWXG) && !group))
            return refuseLock(REGDB_E_WRITEREGDB, "may be opened by users who may not write the store");
        const bool trusted = lock.st_uid == geteuid() || (writers.store && lock.st_uid == writers.store->st_uid) ||
                             (group && !(writers.folder.st_mode & S_ISVTX));
        if (!trusted) return refuseLock(REGDB_E_WRITEREGDB, "belongs to another user");
        return true;
    }
    // Gives a lock file of ours the writers' group and its mode; one we made, the store's owner where we
    // may. Through the open file: never through a link.
    void share(const Writers& writers, bool made) {
        if (made && writers.store) takeOwner(lock_, *writers.store);
        struct stat lock {};
        const std::optional<gid_t> group = writers.lockGroup();
        if (group && fstat(lock_, &lock) == 0 && lock.st_gid != *group)
            fchown(lock_, static_cast<uid_t>(-1), *group);  // not ours to give when we are not in the group
        fchmod(lock_, fstat(lock_, &lock) == 0 && writers.group(lock.st_gid) ? 0660 : 0600);
    }
    // A lock file refused: the reason names it, its owner and its mode.
    bool refuseLock(HRESULT code, const std::string& why) {
        struct stat st {};
        code_ = code;
        reason_ = "the lock file " + path_;
        if (fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) reason_ += " (" + ownership(st) + ")";
        reason_ += " " + why;
        return false;
    }
    bool fail(int error, const std::string& what) {
        code_ = codeOf(error);
        reason_ = reasonOf(error, what);
        return false;
    }

    int folder_;
    int lock_ = -1;
    std::string name_, path_;
    HRESULT code_ = S_OK;
    std::string reason_;
};

// Writes all of `bytes` to `fd`: 0, or the error.
int writeBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int StoreFile::copy(std::size_t from, std::size_t to, int out) const {
    std::vector<char> buffer(std::min<std::size_t>(to - from, 1 << 16));
    while (from < to) {
        const ssize_t n = pread(fd_, buffer.data(), std::min(buffer.size(), to - from), static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;  // cut short meanwhile
        if (const int error = writeBytes(out, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return error;
        from += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

// Writes and removes entries in one rewrite of the store (temporary file beside it, then rename). Lines
// that are not entries being written or removed keep their bytes, line ends included. A store past the limit
// (an earlier build or another program could leave one) takes removals, which are read and copied piece by
// piece, and refuses writes by its size, unread; no write leaves one. A rewrite the system refuses for want of
// permission answers E_ACCESSDENIED, as a read-only store does. Every failure says why in the error info.
HRESULT platform::detail::updateStore(const std::vector<RegisteredClass>& writes, const std::vector<CLSID>& removes) {
    for (const RegisteredClass& e : writes)
        if (!fieldOk(e.className) || !fieldOk(e.modulePath) || !fieldOk(e.threadingModel) || !fieldOk(e.libraryName))
            return refuse(E_INVALIDARG,
                          "a class name, module path, threading model or library name holds a tab or a line end");
    std::string path = RegistryPath();
    if (path.empty())
        return refuse(REGDB_E_WRITEREGDB, "no registration store: neither DDPLATFORM_REGISTRY nor a home folder");
    std::lock_guard guard(storeMutex());
    if (const int error = resolveLinks(path)) return failure(error, "cannot follow the link " + path);
    const auto replaced = [&](const CLSID& id) {
        return std::any_of(writes.begin(), writes.end(), [&](const RegisteredClass& e) { return e.clsid == id; }) ||
               std::find(removes.begin(), removes.end(), id) != removes.end();
    };
    // Hands each line of the store to `each` with where it starts and whether it is an entry replaced. A
    // store that is written to is read only within the limit.
    const auto scan = [&](const StoreFile& store, auto&& each) {
        LineSplitter splitter;
        std::size_t offset = 0;
        const auto take = [&](const Line& line) {
            CLSID id;
            each(line, offset, entryOf(line, id) && replaced(id));
            offset += line.length;
        };
        const int error = store.read(writes.empty() ? SIZE_MAX : kStoreLimit,
                                     [&](std::string_view piece) { splitter.add(piece, take); });
        if (!error) splitter.finish(take);
        return error;
    };
    // A removal that finds nothing to remove writes nothing: no folder, no lock file.
    if (writes.empty()) {
        bool changed = false;
        const StoreFile store(path);
        if (const int error = scan(store, [&](const Line&, std::size_t, bool r) { changed = changed || r; }))
            return failure(error, "cannot read the registration store " + path);
        if (!changed) return S_OK;
    }

    const fs::path folder = folderOf(path);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return failure(ec.value(), "cannot make the folder " + folder.string());
    StoreLock lock(folder, path);
    const StoreFile store(path);
    if (store.error()) return failure(store.error(), "cannot read the registration store " + path);
    if (!lock.held()) return lock.failure();
    if (!writes.empty() && store.size() > kStoreLimit)
        return refuse(REGDB_E_WRITEREGDB, "the registration store " + path + " is " + std::to_string(store.size()) +
                                              " bytes long, more than the " + std::to_string(kStoreLimit) +
                                              " a registration store may hold");

    // A read-only store is left as it is; another one keeps its owner, group and mode. A new one is made as
    // any new file is: 0666 less the umask.
    const struct stat& st = store.status();
    if (store.exists() && readOnly(path, st))
        return refuse(E_ACCESSDENIED, "the registration store " + path + " is read-only (" + ownership(st) + ")");
    // The temporary file, closed and removed unless it became the store.
    struct Temporary {
        int dir, fd = -1;
        std::string name;
        ~Temporary() {
            if (fd >= 0) close(fd);
            if (!name.empty()) unlinkat(dir, name.c_str(), 0);
        }
    } temp{lock.folder()};
    const std::string name = fs::path(path).filename().string();
    const int fd = temp.fd = makeTemporary(temp.dir, name + ".tmp.", store.exists() ? 0600 : 0666, temp.name);
    if (fd < 0) {
        const int error = errno;
        temp.name.clear();  // not made by this call
        return failure(error, "cannot make a file beside " + path);
    }
    int error = store.exists() && !takeOwnership(fd, st) ? errno : 0;
    // The store's lines but those replaced, copied piece by piece; the new entries before a last line without
    // a line end.
    std::size_t size = 0, copied = 0, end = 0;
    std::optional<std::size_t> unended;
    bool changed = false;
    const int readError = scan(store, [&](const Line& line, std::size_t offset, bool r) {
        end = offset + line.length;
        if (!r) {
            size += line.length;
            if (!line.ended) unended = offset;
            return;
        }
        changed = true;
        if (!error) error = store.copy(copied, offset, fd);
        copied = end;
    });
    if (!error) error = store.copy(copied, unended.value_or(end), fd);
    for (const RegisteredClass& e : writes) {
        const std::string line = guidToString(e.clsid) + '\t' + e.className + '\t' + e.modulePath + '\t' +
                                 e.threadingModel + '\t' + e.libraryName + '\n';
        size += line.size();
        if (!error) error = writeBytes(fd, line);
    }
    if (!error) error = store.copy(unended.value_or(end), end, fd);
    if (!error && fsync(fd) != 0) error = errno;
    temp.fd = -1;
    if (close(fd) != 0 && !error) error = errno;
    if (readError) return failure(readError, "cannot read the registration store " + path);
    // Nothing to remove any more (another writer removed it meanwhile) is no error.
    if (writes.empty() && !changed) return S_OK;
    // A store that could not be read again is not written.
    if (!writes.empty() && size > kStoreLimit)
        return refuse(REGDB_E_WRITEREGDB, "the registration store " + path + " would be " + std::to_string(size) +
                                              " bytes long (it is " + std::to_string(end) + "), more than the " +
                                              std::to_string(kStoreLimit) + " a registration store may hold");
    if (!error && renameat(temp.dir, temp.name.c_str(), temp.dir, name.c_str()) != 0) error = errno;
    if (error) return failure(error, "cannot write the registration store " + path);
    temp.name.clear();
    return S_OK;
}

std::string RegistryPath() {
    try {
        if (const char* p = std::getenv("DDPLATFORM_REGISTRY"); p && *p) return p;
        // A relative XDG_DATA_HOME is not valid and is ignored.
        if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::string(x) + "/ddplatform/registry";
        std::string home = homeFolder();
        if (home.empty()) return {};
        return home + "/.local/share/ddplatform/registry";
    } catch (...) {
        return {};
    }
}

HRESULT RegistryWrite(const RegisteredClass& entry) {
    try {
        return platform::detail::updateStore({entry}, {});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT RegistryRemove(REFCLSID clsid) {
    try {
        return platform::detail::updateStore({}, {clsid});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

bool RegistryLookup(REFCLSID clsid, RegisteredClass& out) {
    try {
        const std::string path = RegistryPath();
        if (path.empty()) return false;
        LineSplitter splitter;
        std::optional<RegisteredClass> found;
        const auto take = [&](const Line& line) {
            RegisteredClass e;
            if (!found && parseLine(line, e) && e.clsid == clsid) found = std::move(e);
        };
        if (StoreFile(path).read(kStoreLimit, [&](std::string_view piece) { splitter.add(piece, take); }) != 0)
            return false;
        splitter.finish(take);
        if (!found) return false;
        out = std::move(*found);
        return true;
    } catch (...) {
        return false;
    }
}
