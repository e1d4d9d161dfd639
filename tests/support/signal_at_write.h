#pragma once

// Sends a signal to a command-line tool at a point of its work the test names: while one of the tool's
// own writes waits. The tool runs in a child process under a seccomp filter that holds each of its
// write(2), pwrite(2) and writev(2) calls until the test has looked at it (seccomp user notification);
// at the first write to the file `wanted` accepts, the test sends the signal while that write still
// waits, then lets every write go on. So the signal lands mid-file however loaded the machine is, where
// a test that watched the folder from outside could look again only after the tool had finished.

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace brambole::test {

// A file a tool writes to: its path (as the descriptor's link in /proc names it) and its size before the
// write.
struct WrittenFile {
    std::string path;
    uint64_t size = 0;
};

inline constexpr int kSignalNotSent = -1;  // the tool ended without a write that `wanted` accepted
inline constexpr int kWritesNotWatched = -2;  // the filter could not be set up
inline constexpr int kToolHung = -3;  // the tool did not end within two minutes of its start

// One byte over a Unix socket that carries one descriptor with it (SCM_RIGHTS), to send or to receive.
// Built on the stack with no allocation: the child fills one between fork and exec.
struct DescriptorMessage {
    char byte = 0;
    struct iovec part = {&byte, 1};
    alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    struct msghdr message {};

    DescriptorMessage()
    {
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;
};

// Runs `command` (argv[0] a path) with the given standard streams and sends `signalNumber` at its first
// write to a regular file that `wanted` accepts. Returns the tool's wait status, or one of the values
// above.
inline int signalAtWrite(const std::vector<std::string>& command, int in, int out, int err,
                         const std::function<bool(const WrittenFile&)>& wanted, int signalNumber)
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return kWritesNotWatched;

    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls from here to execv: the test process may have other threads.
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        struct sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 4, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pwrite64, 3, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_writev, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pwritev, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        };
        struct sock_fprog program = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
        int listener = -1;
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
            listener = static_cast<int>(
                ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
        if (listener < 0)
            ::_exit(126);
        // The listener goes to the test; nothing here writes before the test holds it.
        DescriptorMessage sending;
        struct cmsghdr* header = CMSG_FIRSTHDR(&sending.message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &listener, sizeof(int));
        if (::sendmsg(channel[1], &sending.message, 0) != 1)
            ::_exit(126);
        ::close(listener);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(channel[1]);
    int listener = -1;
    {
        DescriptorMessage received;
        if (child > 0 && ::recvmsg(channel[0], &received.message, MSG_CMSG_CLOEXEC) == 1) {
            if (struct cmsghdr* header = CMSG_FIRSTHDR(&received.message); header && header->cmsg_type == SCM_RIGHTS)
                std::memcpy(&listener, CMSG_DATA(header), sizeof(int));
        }
    }
    ::close(channel[0]);
    if (child < 0)
        return kWritesNotWatched;
    int status = 0;
    if (listener < 0) {
        ::waitpid(child, &status, 0);
        return kWritesNotWatched;
    }

    // The file a held write goes to, when it is a regular file.
    const auto fileOf = [](const struct seccomp_notif& request, WrittenFile& file) {
        const std::string link = "/proc/" + std::to_string(request.pid) + "/fd/" + std::to_string(request.data.args[0]);
        char path[4096];
        const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
        struct stat st {};
        if (length <= 0 || static_cast<size_t>(length) >= sizeof path || ::stat(link.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            return false;
        file.path.assign(path, static_cast<size_t>(length));
        file.size = static_cast<uint64_t>(st.st_size);
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    bool sent = false;
    bool ended = false;
    while (!ended) {
        struct pollfd watch = {listener, POLLIN, 0};
        const int ready = ::poll(&watch, 1, 100);
        if (ready > 0 && (watch.revents & POLLIN)) {
            struct seccomp_notif request;
            std::memset(&request, 0, sizeof request);
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) == 0) {
                WrittenFile file;
                if (!sent && fileOf(request, file) && wanted(file)) {
                    // While this write waits: the tool has got no further.
                    ::kill(child, signalNumber);
                    sent = true;
                }
                struct seccomp_notif_resp response;
                std::memset(&response, 0, sizeof response);
                response.id = request.id;
                response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
                // Refused (ENOENT) when the signal broke the wait: the write is then interrupted or made again.
                (void)::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
            }
        }
        if (::waitpid(child, &status, WNOHANG) == child)
            ended = true;
        else if (std::chrono::steady_clock::now() > deadline)
            break;
    }
    ::close(listener);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return kToolHung;
    }
    return sent ? status : kSignalNotSent;
}

}  // namespace brambole::test
