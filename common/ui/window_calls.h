// Worker-to-window calls: a worker hands an operation to the window thread and waits until it has
// run there (a blocking queued call), so a window's list and controls are only ever touched on
// their own thread and no other lock is needed.
//
// A blocking queued call alone can deadlock: a worker waiting on a window thread that is itself
// waiting for the worker (joining it while the window closes) never wakes. close() prevents that:
// it refuses every later call and withdraws the calls still queued, which releases their workers
// without running the operation.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>

namespace goods::ui {

class WindowCalls {
public:
    // receiver lives on the window thread and must outlive close(); the calls are queued to it, so
    // close() may withdraw every queued call of the receiver: give it an object of its own.
    explicit WindowCalls(QObject& receiver);
    // Closes unless closed already. Until it is closed, every thread that may call must have ended
    // before; once closed, calls fail at once and never touch the receiver.
    ~WindowCalls();
    WindowCalls(const WindowCalls&) = delete;
    WindowCalls& operator=(const WindowCalls&) = delete;

    // Runs operation on the window thread while the calling thread waits (at once when called on the
    // window thread). False, with operation not run, once closed or when the call was withdrawn.
    bool call(const std::function<void()>& operation);

    // Queues operation to the window thread and returns at once, for what a worker need not wait
    // for (a notice that stays up until the user closes it). False, with operation not queued, once
    // closed; close() withdraws it unrun while it waits in the queue.
    bool post(std::function<void()> operation);

    // Window thread only. Refuses later calls and releases every worker waiting in a call. Returns
    // when no worker is inside a call any more, unless it is called from inside a call (from a
    // nested event loop that an operation runs): that call's worker is waiting for this thread,
    // so then it only withdraws what is queued and returns.
    void close();
    bool isClosed() const { return closed_.load(); }
    // Workers inside call() from another thread: queued, or about to queue, their operation.
    int workersInCall() const { return waiting_.load(); }

private:
    QObject& receiver_;
    std::atomic<bool> closed_{false};
    std::atomic<int> waiting_{0};  // workers between their check of closed_ and their return
    int running_ = 0;              // operations running on the window thread (nesting depth)
};

}  // namespace goods::ui
