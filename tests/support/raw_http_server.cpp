#include "tests/support/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace goods::test {
namespace {

int listenOnLoopback(int& port) {
    const int socketHandle = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socketHandle < 0) return -1;
    const int yes = 1;
    ::setsockopt(socketHandle, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socketHandle, 16) != 0 ||
        ::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socketHandle);
        return -1;
    }
    port = ntohs(address.sin_port);
    return socketHandle;
}

// Waits up to 100 ms for the socket to become readable.
bool readable(int socketHandle) {
    pollfd entry{socketHandle, POLLIN, 0};
    return ::poll(&entry, 1, 100) > 0;
}

}  // namespace

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = listenOnLoopback(port_);
    if (listener_ < 0) std::abort();  // a test machine without a loopback interface
    thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    ::close(listener_);
}

std::string RawHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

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
    return changed_.wait_for(lock, timeout, [&] { return released_ || stopping_; }) && released_;
}

void RawHttpServer::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

std::string RawHttpServer::response(const std::string& statusLine, const std::string& headerLines,
                                    const std::string& body) {
    return statusLine + "\r\n" + headerLines + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void RawHttpServer::serve() {
    while (!stopping_) {
        if (!readable(listener_)) continue;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        std::string request;
        std::size_t wanted = std::string::npos;
        char buffer[4096];
        while (!stopping_ && request.size() < wanted) {
            if (!readable(connection)) continue;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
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
            const std::string reply = handler_(request);
            for (std::size_t sent = 0; sent < reply.size();) {
                const ssize_t put = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (put <= 0) break;
                sent += static_cast<std::size_t>(put);
            }
        }
        ::close(connection);
    }
}

int closedPort() {
    int port = 0;
    const int socketHandle = listenOnLoopback(port);
    ::close(socketHandle);
    return port;
}

}  // namespace goods::test
