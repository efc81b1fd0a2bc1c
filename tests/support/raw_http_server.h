// A tiny HTTP server for tests that must see requests byte for byte (header order and spelling),
// which a full server library hides. It answers one connection at a time on a loopback address
// (127.0.0.1 unless told), reads one request, passes its raw text to the handler and sends back the
// handler's raw response, then closes the connection. POSIX sockets or Winsock, behind a small
// seam in the source file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace goods::test {

// A socket as the system names it: an int on POSIX, a SOCKET (an unsigned pointer-sized integer)
// with Winsock.
#ifdef _WIN32
using NativeSocket = std::uintptr_t;
#else
using NativeSocket = int;
#endif

struct RawHttpServerOptions {
    // Any address of the loopback network: a second server on 127.0.0.2 stands for another host.
    std::string address = "127.0.0.1";
    // Above zero, the response goes out one byte at a time with this pause between bytes: a server
    // that is never silent long enough for an idle time-out, yet takes long to finish.
    std::chrono::milliseconds pauseBetweenBytes{0};
};

class RawHttpServer {
public:
    // Gets the raw request (head and body) and gives the raw response to send.
    using Handler = std::function<std::string(const std::string& request)>;

    explicit RawHttpServer(Handler handler, RawHttpServerOptions options = {});
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return port_; }
    // "address:port", as a URL names the server.
    std::string authority() const;
    std::string url(const std::string& path = "/") const;

    // The raw requests received so far, in order.
    std::vector<std::string> requests() const;
    // Waits until at least count requests arrived; false after the time-out.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // For handlers that hold the reply back: waits until release() or the server's end, at most
    // the time-out; true when released.
    bool holdUntilReleased(std::chrono::milliseconds timeout);
    void release();

    // A complete response with the given status line, extra header lines and body.
    static std::string response(const std::string& statusLine, const std::string& headerLines, const std::string& body);

private:
    void serve();
    // Sends the whole reply (paced when told); false when the client went or the server stops.
    bool sendReply(NativeSocket connection, const std::string& reply);

    Handler handler_;
    RawHttpServerOptions options_;
    NativeSocket listener_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    bool released_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (taken and given back at once).
int closedPort();

}  // namespace goods::test
