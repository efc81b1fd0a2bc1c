#include "tests/support/raw_http_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace goods::test {
namespace {

// The seam between POSIX sockets and Winsock: everything below it uses these alone.
#ifdef _WIN32
constexpr NativeSocket invalidSocket = INVALID_SOCKET;
constexpr int noSignalFlag = 0;  // Winsock raises no signal on a closed peer

// Winsock needs WSAStartup before the first socket; once for the whole test program.
bool startSockets() {
    // A static local is initialised once even when several threads arrive together, so later
    // servers reuse the first outcome.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

void closeSocket(NativeSocket socketHandle) { ::closesocket(socketHandle); }

bool waitReadable(NativeSocket socketHandle, int milliseconds) {
    WSAPOLLFD entry{};
    entry.fd = socketHandle;
    entry.events = POLLRDNORM;
    // An error or a hang-up also counts as ready; the receive that follows then reports it.
    return ::WSAPoll(&entry, 1, milliseconds) > 0;
}

// Winsock counts lengths in int.
long receiveSome(NativeSocket socketHandle, char* buffer, std::size_t size) {
    return ::recv(socketHandle, buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

bool waitWritable(NativeSocket socketHandle, int milliseconds) {
    WSAPOLLFD entry{};
    entry.fd = socketHandle;
    entry.events = POLLWRNORM;
    return ::WSAPoll(&entry, 1, milliseconds) > 0;
}

long sendSome(NativeSocket socketHandle, const char* data, std::size_t size) {
    return ::send(socketHandle, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), noSignalFlag);
}

void makeNonBlocking(NativeSocket socketHandle) {
    u_long yes = 1;
    ::ioctlsocket(socketHandle, FIONBIO, &yes);
}

// Must be asked directly after the failed call, before another socket call replaces the stored
// error.
bool lastCallWouldBlock() { return ::WSAGetLastError() == WSAEWOULDBLOCK; }
#else
constexpr NativeSocket invalidSocket = -1;
constexpr int noSignalFlag = MSG_NOSIGNAL;  // a client that hung up must not kill the test program

bool startSockets() { return true; }

void closeSocket(NativeSocket socketHandle) { ::close(socketHandle); }

bool waitReadable(NativeSocket socketHandle, int milliseconds) {
    pollfd entry{socketHandle, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

long receiveSome(NativeSocket socketHandle, char* buffer, std::size_t size) {
    return ::recv(socketHandle, buffer, size, 0);
}

bool waitWritable(NativeSocket socketHandle, int milliseconds) {
    pollfd entry{socketHandle, POLLOUT, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

long sendSome(NativeSocket socketHandle, const char* data, std::size_t size) {
    return ::send(socketHandle, data, size, noSignalFlag);
}

void makeNonBlocking(NativeSocket socketHandle) {
    ::fcntl(socketHandle, F_SETFL, ::fcntl(socketHandle, F_GETFL) | O_NONBLOCK);
}

bool lastCallWouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }
#endif

NativeSocket listenOnLoopback(const std::string& loopbackAddress, int& port) {
    if (!startSockets()) return invalidSocket;
    const NativeSocket socketHandle = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socketHandle == invalidSocket) return invalidSocket;
#ifndef _WIN32
    // On Windows SO_REUSEADDR would let another program take the same port; POSIX needs it to
    // rebind a port still in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(socketHandle, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    if (::inet_pton(AF_INET, loopbackAddress.c_str(), &address.sin_addr) != 1) {
        closeSocket(socketHandle);
        return invalidSocket;
    }
    socklen_t length = sizeof address;
    if (::bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socketHandle, 16) != 0 ||
        ::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closeSocket(socketHandle);
        return invalidSocket;
    }
    port = ntohs(address.sin_port);
    return socketHandle;
}

// Wait up to 100 ms for the socket to become readable or writable.
bool readable(NativeSocket socketHandle) { return waitReadable(socketHandle, 100); }
bool writable(NativeSocket socketHandle) { return waitWritable(socketHandle, 100); }

}  // namespace

RawHttpServer::RawHttpServer(Handler handler, RawHttpServerOptions options)
    : handler_(std::move(handler)), options_(std::move(options)) {
    listener_ = listenOnLoopback(options_.address, port_);
    if (listener_ == invalidSocket) std::abort();  // a test machine without a loopback interface
    thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a handler about to wait in holdUntilReleased cannot miss it
        // between its check and its sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    // The thread still polls the listener until it ends, so the socket may be closed only after
    // the join. A handler that is running must return first.
    thread_.join();
    closeSocket(listener_);
}

std::string RawHttpServer::authority() const { return options_.address + ":" + std::to_string(port_); }

std::string RawHttpServer::url(const std::string& path) const { return "http://" + authority() + path; }

std::vector<std::string> RawHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool RawHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool RawHttpServer::holdUntilReleased(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // A stop ends the wait as well but does not count as a release. Once released, the flag stays
    // set and later calls return at once.
    return changed_.wait_for(lock, timeout, [&] { return released_ || stopping_; }) && released_;
}

void RawHttpServer::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

// Each line in headerLines must bring its own CR LF, as the length line follows directly. With the
// body "ok" it reads "Content-Length: 2".
std::string RawHttpServer::response(const std::string& statusLine, const std::string& headerLines,
                                    const std::string& body) {
    return statusLine + "\r\n" + headerLines + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void RawHttpServer::serve() {
    while (!stopping_) {
        if (!readable(listener_)) continue;
        const NativeSocket connection = ::accept(listener_, nullptr, nullptr);
        if (connection == invalidSocket) continue;
        // Never blocked in a call: a client that abandons a long reply without the system telling
        // the sender (seen under wine) must not keep the server from stopping.
        makeNonBlocking(connection);
        std::string request;
        std::size_t wanted = std::string::npos;
        char buffer[4096];
        while (!stopping_ && request.size() < wanted) {
            if (!readable(connection)) continue;
            const long got = receiveSome(connection, buffer, sizeof buffer);
            if (got < 0 && lastCallWouldBlock()) continue;
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
            const std::size_t headEnd = request.find("\r\n\r\n");
            if (wanted == std::string::npos && headEnd != std::string::npos) {
                std::size_t bodyLength = 0;
                const std::size_t field = request.find("\r\nContent-Length: ");
                if (field != std::string::npos && field < headEnd) {
                    bodyLength = std::strtoul(request.c_str() + field + 18, nullptr, 10);
                }
                wanted = headEnd + 4 + bodyLength;
            }
        }
        if (wanted != std::string::npos && request.size() >= wanted) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            changed_.notify_all();
            sendReply(connection, handler_(request));
        }
        closeSocket(connection);
    }
}

bool RawHttpServer::sendReply(NativeSocket connection, const std::string& reply) {
    const bool paced = options_.pauseBetweenBytes.count() > 0;
    for (std::size_t sent = 0; sent < reply.size();) {
        if (stopping_) return false;
        if (paced && sent > 0) {
            // The pause ends early when the server stops, so that no test waits it out.
            std::unique_lock lock(mutex_);
            if (changed_.wait_for(lock, options_.pauseBetweenBytes, [&] { return stopping_.load(); })) return false;
        }
        if (!writable(connection)) continue;
        const std::size_t piece = paced ? 1 : reply.size() - sent;
        const long put = sendSome(connection, reply.data() + sent, piece);
        if (put < 0 && lastCallWouldBlock()) continue;
        if (put <= 0) return false;
        sent += static_cast<std::size_t>(put);
    }
    return true;
}

int closedPort() {
    int port = 0;
    const NativeSocket socketHandle = listenOnLoopback("127.0.0.1", port);
    if (socketHandle != invalidSocket) closeSocket(socketHandle);
    return port;
}

}  // namespace goods::test
