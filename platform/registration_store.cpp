// The registration store: a small text file of class id -> module path, class name, threading model.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <new>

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

bool parseLine(std::string_view line, RegisteredClass& out) {
    // Exactly five fields: a line with more is not one of ours.
    std::string_view fields[5];
    std::size_t n = 0;
    bool more = true;
    while (more && n < 5) {
        const std::size_t tab = line.find('\t');
        fields[n++] = line.substr(0, tab);
        more = tab != std::string_view::npos;
        if (more) line.remove_prefix(tab + 1);
    }
    if (n != 5 || more) return false;
    RegisteredClass e;
    if (!guidFromString(fields[0], e.clsid)) return false;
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

// One line of the store: its text and its own line end ("\n", "\r\n", or none at the end of the file).
struct StoreLine {
    std::string_view text;
    std::string_view end;
};

std::vector<StoreLine> splitLines(std::string_view content) {
    std::vector<StoreLine> lines;
    while (!content.empty()) {
        const std::size_t newline = content.find('\n');
        const std::size_t length = newline == std::string_view::npos ? content.size() : newline + 1;
        std::size_t end = 0;
        if (newline != std::string_view::npos) end = newline > 0 && content[newline - 1] == '\r' ? 2 : 1;
        lines.push_back({content.substr(0, length - end), content.substr(length - end, end)});
        content.remove_prefix(length);
    }
    return lines;
}

// The largest store read: a few thousand classes. Anything larger is not a store of ours.
constexpr std::size_t kStoreLimit = 1 << 20;

// Reads the whole store: 0, or the error when it exists but cannot be read (a missing store reads as empty).
// Only a regular file of at most kStoreLimit bytes is read. It is opened without blocking, so that a FIFO
// at its path holds nobody up.
int readStore(const std::string& path, std::string& content) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    struct stat st {};
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    char buffer[8192];
    while (!error) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        if (content.size() + static_cast<std::size_t>(n) > kStoreLimit) error = EFBIG;  // also one that grows
        else content.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return error;
}

// A rewrite refused for a reason of ours: REGDB_E_WRITEREGDB, with the reason as this thread's error info.
HRESULT refuseRewrite(const std::string& reason) {
    SetErrorInfo(REGDB_E_WRITEREGDB, u"registration store", fromUtf8(reason));
    return REGDB_E_WRITEREGDB;
}

// Whether the system refused an operation for want of permission.
bool refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The answer to a rewrite that failed with `error`.
HRESULT rewriteFailure(int error) { return refused(error) ? E_ACCESSDENIED : REGDB_E_WRITEREGDB; }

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

// A new temporary file in the folder: NAME.tmp. and a name nobody can guess, created by this call (never
// a file that was there, never through a link). -1 with errno set when none can be made.
int makeTemporary(int folder, const std::string& prefix, std::string& name) {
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
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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

// Whether a store's group may write it, and `file` has the store's group.
bool groupShared(const struct stat* store, const struct stat& file) {
    return store && (store->st_mode & S_IWGRP) && file.st_gid == store->st_gid;
}

// Holds the writers' lock while the store is rewritten (other processes too): an exclusive flock on
// NAME.lock beside the store, never on the folder, which anybody who may read it could hold. Only the
// store's writers may open the lock file: one we make is the store's owner's where we may give it away,
// of mode 0600, or 0660 with the store's group when that group may write the store. A lock file that was
// there is used only when it is a regular file that nobody else may open, of ours, the store's owner's,
// or (outside a sticky folder) of the store's group; else the rewrite is refused with the reason. The
// lock file is never changed or removed. The rewrite takes place in the folder held, whatever its path
// names meanwhile.
class StoreLock {
public:
    StoreLock(const fs::path& folder, const std::string& store)
        : folder_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (folder_ < 0) {
            error_ = errno;
            return;
        }
        struct stat st {};
        const bool existing = stat(store.c_str(), &st) == 0;
        const std::string name = fs::path(store).filename().string() + ".lock";
        if ((error_ = openLock(name, existing ? &st : nullptr)) != 0) {
            if (!reason_.empty()) reason_ = "the lock file " + (folder / name).string() + reason_;
            return;
        }
        int result;
        while ((result = flock(lock_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result != 0) error_ = errno;
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock() {
        if (lock_ >= 0) close(lock_);
        if (folder_ >= 0) close(folder_);
    }
    int folder() const { return folder_; }
    bool held() const { return error_ == 0; }
    // Why the lock is not held.
    HRESULT failure() const { return reason_.empty() ? rewriteFailure(error_) : refuseRewrite(reason_); }

private:
    // Opens the lock file, made if it is not there: 0, or the error (with a reason when it is refused).
    int openLock(const std::string& name, const struct stat* store) {
        for (int attempt = 0; attempt < 8 && lock_ < 0; ++attempt) {
            lock_ = openat(folder_, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (lock_ >= 0) {
                share(store);
                break;
            }
            if (errno != EEXIST) return errno;
            lock_ = openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (lock_ < 0 && errno == ELOOP) return refuse(" is a symbolic link");
            if (lock_ < 0 && errno != ENOENT) return errno;
        }
        if (lock_ < 0) return ENOENT;
        struct stat lock {}, folder {};
        if (fstat(lock_, &lock) != 0 || fstat(folder_, &folder) != 0) return errno;
        const bool group = groupShared(store, lock);
        if (!S_ISREG(lock.st_mode)) return refuse(" is not a regular file");
        if ((lock.st_mode & S_IRWXO) || ((lock.st_mode & S_IRWXG) && !group))
            return refuse(" may be opened by users who may not write the store");
        const bool trusted = lock.st_uid == geteuid() || (store && lock.st_uid == store->st_uid) ||
                             (group && !(folder.st_mode & S_ISVTX));
        if (!trusted) return refuse(" belongs to another user");
        return 0;
    }
    // Gives a lock file we made the store's owner and group where we may, and its mode.
    void share(const struct stat* store) {
        struct stat lock {};
        if (store) takeOwner(lock_, *store);
        fchmod(lock_, fstat(lock_, &lock) == 0 && groupShared(store, lock) ? 0660 : 0600);
    }
    int refuse(const char* why) {
        reason_ = why;
        return EINVAL;
    }

    int folder_;
    int lock_ = -1;
    int error_ = 0;
    std::string reason_;
};

// Fills a new file; beside an existing store, it takes that store's owner, group and mode first.
bool writeAll(int fd, const std::string& content, const struct stat* like) {
    bool ok = !like || takeOwnership(fd, *like);
    const char* p = content.data();
    std::size_t left = content.size();
    while (ok && left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return ok && fsync(fd) == 0;
}

}  // namespace

// Writes and removes entries in one rewrite of the store (temporary file beside it, then rename). Lines
// that are not entries being written or removed keep their bytes, line ends included. A rewrite the
// system refuses for want of permission answers E_ACCESSDENIED, as a read-only store does.
HRESULT platform::detail::updateStore(const std::vector<RegisteredClass>& writes, const std::vector<CLSID>& removes) {
    for (const RegisteredClass& e : writes)
        if (!fieldOk(e.className) || !fieldOk(e.modulePath) || !fieldOk(e.threadingModel) || !fieldOk(e.libraryName))
            return E_INVALIDARG;
    std::string path = RegistryPath();
    if (path.empty()) return REGDB_E_WRITEREGDB;
    std::lock_guard guard(storeMutex());
    if (const int error = resolveLinks(path)) return rewriteFailure(error);
    std::error_code ec;
    if (writes.empty() && !fs::exists(path, ec)) return ec ? rewriteFailure(ec.value()) : S_OK;

    const fs::path folder = folderOf(path);
    fs::create_directories(folder, ec);
    if (ec) return rewriteFailure(ec.value());
    // Nothing to change is no error, whether or not the lock can be held.
    StoreLock lock(folder, path);
    std::string old;
    if (const int error = readStore(path, old)) return rewriteFailure(error);
    const auto replaced = [&](const CLSID& id) {
        return std::any_of(writes.begin(), writes.end(), [&](const RegisteredClass& e) { return e.clsid == id; }) ||
               std::find(removes.begin(), removes.end(), id) != removes.end();
    };
    // A last line without a line end stays last and as it is: new entries go before it.
    std::string content, unended;
    bool changed = !writes.empty();
    for (const StoreLine& line : splitLines(old)) {
        RegisteredClass e;
        if (parseLine(line.text, e) && replaced(e.clsid)) {
            changed = true;
            continue;
        }
        if (line.end.empty()) {
            unended = line.text;
            continue;
        }
        content += line.text;
        content += line.end;
    }
    if (!changed) return S_OK;
    if (!lock.held()) return lock.failure();
    for (const RegisteredClass& e : writes) {
        content += guidToString(e.clsid) + '\t' + e.className + '\t' + e.modulePath + '\t' + e.threadingModel + '\t' +
                   e.libraryName + '\n';
    }
    content += unended;
    // A store that could not be read again is not written.
    if (content.size() > kStoreLimit)
        return refuseRewrite(path + " would be " + std::to_string(content.size()) + " bytes long, more than the " +
                             std::to_string(kStoreLimit) + " a registration store may hold");

    // A read-only store is left as it is; another one keeps its owner, group and mode.
    struct stat st {};
    const bool existing = stat(path.c_str(), &st) == 0;
    if (existing && readOnly(path, st)) return E_ACCESSDENIED;
    const int dir = lock.folder();
    const std::string name = fs::path(path).filename().string();
    std::string temp;
    const int fd = makeTemporary(dir, name + ".tmp.", temp);
    if (fd < 0) return rewriteFailure(errno);
    bool ok = writeAll(fd, content, existing ? &st : nullptr);
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) ok = false, error = errno;
    if (ok && renameat(dir, temp.c_str(), dir, name.c_str()) != 0) ok = false, error = errno;
    if (ok) return S_OK;
    unlinkat(dir, temp.c_str(), 0);
    return rewriteFailure(error);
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
        std::string content;
        if (readStore(path, content) != 0) return false;
        for (const StoreLine& line : splitLines(content)) {
            RegisteredClass e;
            if (parseLine(line.text, e) && e.clsid == clsid) {
                out = std::move(e);
                return true;
            }
        }
        return false;
    } catch (...) {
        return false;
    }
}
