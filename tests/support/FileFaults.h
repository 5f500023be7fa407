// Ways to make file writes fail that hold for root too, since the tests run as root: a file size
// limit (writes past it fail with EFBIG), a read-only view of a folder through a bind mount
// (every change under it fails with EROFS, whatever the permissions say), and a small file system
// that fills up (ENOSPC). And a guard for the
// files that must never make an open wait: named pipes.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <sys/mount.h>
#include <sys/resource.h>

// While it lives, no file of this process grows past limit bytes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        // Without this the process would be killed by SIGXFSZ instead of seeing the failure.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = limit;
        m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_active = false;
};

// The folder source shown read-only at view (an empty folder made here), until destroyed.
// Needs the right to mount (root, or CAP_SYS_ADMIN); Error() says why when it could not be made.
class ReadOnlyView {
public:
    ReadOnlyView(const std::filesystem::path& source, const std::filesystem::path& view) : m_view(view)
    {
        std::filesystem::create_directories(view);
        if (::mount(source.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_error = std::string("bind mount: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
        if (::mount(nullptr, view.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            m_error = std::string("read-only remount: ") + std::strerror(errno);
    }
    ~ReadOnlyView()
    {
        if (m_mounted)
            ::umount2(m_view.c_str(), MNT_DETACH);
    }
    ReadOnlyView(const ReadOnlyView&) = delete;
    ReadOnlyView& operator=(const ReadOnlyView&) = delete;

    const std::string& Error() const { return m_error; }

private:
    std::filesystem::path m_view;
    bool m_mounted = false;
    std::string m_error;
};

// A file system of about size bytes mounted over folder (made here) until destroyed: what does not
// fit fails with ENOSPC, as on a full disk. Needs the right to mount (root, or CAP_SYS_ADMIN);
// Error() says why when it could not be made.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, std::size_t size) : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(size) + ",mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_error = std::string("tmpfs mount: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& Error() const { return m_error; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_error;
};

// Runs run while a guard stands by to release an open of the named pipe that waits for its other
// end (in either direction) after about five seconds; true when it had to, that is when an open
// waited.
inline bool PipeHadToBeReleased(const std::string& pipe, const std::function<void()>& run)
{
    std::atomic<bool> done{false};
    std::atomic<bool> released{false};
    std::thread guard([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done)
            return;
        released = true;
        // A reader end releases a waiting writer; with it open, a writer end releases a waiting reader.
        const int r = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int w = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (w >= 0)
            ::close(w);
        if (r >= 0)
            ::close(r);
    });
    run();
    done = true;
    guard.join();
    return released;
}
