#pragma once

// For test programs that link SQLite: a layer under it that makes the disk refuse writes.

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace tidemark::test {

// SQLite's file system for a test: the machine's own, except that once a failure is injected
// every write to a file under `folder` fails as a full disk fails it (ENOSPC, which SQLite
// reports as SQLITE_FULL) or as a file system mounted read-only does (EROFS: writes, new files
// and deletions fail with the operating system's error, and a store file opened for writing is
// opened for reading alone, as SQLite does when the system refuses writing). Reads are left
// alone. While it lives it is SQLite's default, so the code under test opens its stores through
// it unchanged; one at a time. Connections opened through it must be closed before it goes.
class InjectedDiskFailures {
public:
    enum class Failure {
        none,
        diskFull,
        readOnly,
    };

    explicit InjectedDiskFailures(std::filesystem::path folder)
    {
        Shim& shim = Shim::shared();
        shim.folder = std::filesystem::absolute(folder).lexically_normal().string();
        shim.failure = Failure::none;
        shim.refused = 0;
        sqlite3_initialize();
        shim.real = sqlite3_vfs_find(nullptr);
        shim.vfs = *shim.real;
        shim.vfs.zName = "tidemark-injected-failures";
        shim.vfs.szOsFile = static_cast<int>(sizeof(File)) + shim.real->szOsFile;
        shim.vfs.pNext = nullptr;
        shim.vfs.xOpen = &open;
        shim.vfs.xDelete = &remove;
        shim.vfs.xGetLastError = &lastError;
        sqlite3_vfs_register(&shim.vfs, 1);
    }

    ~InjectedDiskFailures()
    {
        Shim& shim = Shim::shared();
        shim.failure = Failure::none;
        sqlite3_vfs_unregister(&shim.vfs);
    }

    InjectedDiskFailures(const InjectedDiskFailures&) = delete;
    InjectedDiskFailures& operator=(const InjectedDiskFailures&) = delete;

    // From now on (none: the disk writes again).
    void inject(Failure failure) { Shim::shared().failure = failure; }
    // How many writes, opens and deletions were refused so far.
    int refused() const { return Shim::shared().refused; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool watched;
    };

    struct Shim {
        sqlite3_vfs vfs {};
        sqlite3_vfs* real = nullptr;
        std::string folder;
        std::atomic<Failure> failure = Failure::none;
        std::atomic<int> refused = 0;

        static Shim& shared()
        {
            static Shim shim;
            return shim;
        }
    };

    static bool watches(const char* name)
    {
        const std::string& folder = Shim::shared().folder;
        return name && std::string(name).rfind(folder + "/", 0) == 0;
    }

    static int errnoOf(Failure failure) { return failure == Failure::diskFull ? ENOSPC : EROFS; }

    // The injected failure where `file` is watched, none otherwise.
    static Failure failing(const File& file)
    {
        return file.watched ? Shim::shared().failure.load() : Failure::none;
    }

    static int refuse(int code)
    {
        ++Shim::shared().refused;
        return code;
    }

    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        Shim& shim = Shim::shared();
        auto* own = reinterpret_cast<File*>(file);
        own->real = reinterpret_cast<sqlite3_file*>(own + 1);
        own->watched = watches(name);
        own->base.pMethods = nullptr;
        if (failing(*own) == Failure::readOnly && (flags & SQLITE_OPEN_READWRITE)) {
            struct stat status { };
            const bool exists = ::stat(name, &status) == 0;
            if (!(flags & SQLITE_OPEN_MAIN_DB) || !exists)
                return refuse(SQLITE_CANTOPEN);
            // What SQLite does when the system refuses to open the file for writing.
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        const int result = shim.real->xOpen(shim.real, name, own->real, flags, outFlags);
        if (result != SQLITE_OK || !own->real->pMethods)
            return result;
        own->base.pMethods = methodsOver(own->real->pMethods);
        if (!own->base.pMethods) {
            own->real->pMethods->xClose(own->real);
            return SQLITE_CANTOPEN;
        }
        return SQLITE_OK;
    }

    // The methods that pass on to `real` (the system's files come with a few kinds of them:
    // a temporary file's have no shared memory), made once for each kind.
    static const sqlite3_io_methods* methodsOver(const sqlite3_io_methods* real)
    {
        struct Kind {
            const sqlite3_io_methods* real;
            sqlite3_io_methods own;
        };
        static Kind kinds[8] {};
        for (Kind& kind : kinds) {
            if (kind.real == real)
                return &kind.own;
            if (kind.real)
                continue;
            kind.real = real;
            sqlite3_io_methods& own = kind.own;
            own = *real;
            own.xClose = &close;
            own.xRead = &read;
            own.xWrite = &write;
            own.xTruncate = &truncate;
            own.xSync = &sync;
            own.xFileSize = &fileSize;
            own.xLock = &lock;
            own.xUnlock = &unlock;
            own.xCheckReservedLock = &checkReservedLock;
            own.xFileControl = &fileControl;
            own.xSectorSize = &sectorSize;
            own.xDeviceCharacteristics = &deviceCharacteristics;
            if (real->iVersion >= 2 && real->xShmMap) {
                own.xShmMap = &shmMap;
                own.xShmLock = &shmLock;
                own.xShmBarrier = &shmBarrier;
                own.xShmUnmap = &shmUnmap;
            }
            if (real->iVersion >= 3 && real->xFetch) {
                own.xFetch = &fetch;
                own.xUnfetch = &unfetch;
            }
            return &own;
        }
        return nullptr;
    }

    static int remove(sqlite3_vfs*, const char* name, int syncDirectory)
    {
        Shim& shim = Shim::shared();
        if (watches(name) && shim.failure == Failure::readOnly)
            return refuse(SQLITE_IOERR_DELETE);
        return shim.real->xDelete(shim.real, name, syncDirectory);
    }

    static int lastError(sqlite3_vfs*, int size, char* text)
    {
        Shim& shim = Shim::shared();
        const Failure failure = shim.failure;
        if (failure != Failure::none)
            return errnoOf(failure);
        return shim.real->xGetLastError ? shim.real->xGetLastError(shim.real, size, text) : 0;
    }

    static int close(sqlite3_file* file) { return real(file)->pMethods->xClose(real(file)); }
    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
    {
        return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
    }
    static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
    {
        switch (failing(*reinterpret_cast<File*>(file))) {
        case Failure::diskFull:
            return refuse(SQLITE_FULL);
        case Failure::readOnly:
            return refuse(SQLITE_IOERR_WRITE);
        case Failure::none:
            break;
        }
        return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
    }
    static int truncate(sqlite3_file* file, sqlite3_int64 size)
    {
        // A full disk still lets a file shrink.
        if (failing(*reinterpret_cast<File*>(file)) == Failure::readOnly)
            return refuse(SQLITE_IOERR_TRUNCATE);
        return real(file)->pMethods->xTruncate(real(file), size);
    }
    static int sync(sqlite3_file* file, int flags)
    {
        return real(file)->pMethods->xSync(real(file), flags);
    }
    static int fileSize(sqlite3_file* file, sqlite3_int64* size)
    {
        return real(file)->pMethods->xFileSize(real(file), size);
    }
    static int lock(sqlite3_file* file, int level)
    {
        return real(file)->pMethods->xLock(real(file), level);
    }
    static int unlock(sqlite3_file* file, int level)
    {
        return real(file)->pMethods->xUnlock(real(file), level);
    }
    static int checkReservedLock(sqlite3_file* file, int* out)
    {
        return real(file)->pMethods->xCheckReservedLock(real(file), out);
    }
    static int fileControl(sqlite3_file* file, int operation, void* argument)
    {
        return real(file)->pMethods->xFileControl(real(file), operation, argument);
    }
    static int sectorSize(sqlite3_file* file)
    {
        return real(file)->pMethods->xSectorSize(real(file));
    }
    static int deviceCharacteristics(sqlite3_file* file)
    {
        return real(file)->pMethods->xDeviceCharacteristics(real(file));
    }
    static int shmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out)
    {
        return real(file)->pMethods->xShmMap(real(file), page, size, extend, out);
    }
    static int shmLock(sqlite3_file* file, int offset, int count, int flags)
    {
        return real(file)->pMethods->xShmLock(real(file), offset, count, flags);
    }
    static void shmBarrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }
    static int shmUnmap(sqlite3_file* file, int deleteFlag)
    {
        return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
    }
    static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
    {
        return real(file)->pMethods->xFetch(real(file), offset, amount, out);
    }
    static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
    {
        return real(file)->pMethods->xUnfetch(real(file), offset, page);
    }
};

} // namespace tidemark::test
