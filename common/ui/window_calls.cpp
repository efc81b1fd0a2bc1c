#include "common/ui/window_calls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <chrono>
#include <thread>

namespace goods::ui {
namespace {
// Counts an operation as running for as long as it runs, also if it leaves by an exception.
class RunningScope {
public:
    explicit RunningScope(int& running) : running_(running) { ++running_; }
    ~RunningScope() { --running_; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    int& running_;
};
}  // namespace

WindowCalls::WindowCalls(QObject& receiver) : receiver_(receiver) {}

WindowCalls::~WindowCalls() {
    // A closed instance may outlive its receiver; it must not touch it again.
    if (!closed_.load()) close();
}

bool WindowCalls::call(const std::function<void()>& operation) {
    if (QThread::currentThread() == receiver_.thread()) {
        if (closed_.load()) return false;
        const RunningScope scope(running_);
        operation();
        return true;
    }
    // Counted before the test of closed_, so close() either sees this worker or this worker sees
    // the close.
    waiting_.fetch_add(1);
    if (closed_.load()) {
        waiting_.fetch_sub(1);
        return false;
    }
    bool ran = false;
    // The queued call waits on a semaphore that the event releases when it has run or when it is
    // deleted unrun (withdrawn by close() or dropped with its receiver).
    QMetaObject::invokeMethod(
        &receiver_,
        [&] {
            if (closed_.load()) return;
            const RunningScope scope(running_);
            operation();
            ran = true;
        },
        Qt::BlockingQueuedConnection);
    waiting_.fetch_sub(1);
    return ran;
}

bool WindowCalls::post(std::function<void()> operation) {
    // Counted like a call, so close() either sees this worker or this worker sees the close, and
    // nothing queued outlives close().
    waiting_.fetch_add(1);
    if (closed_.load()) {
        waiting_.fetch_sub(1);
        return false;
    }
    QMetaObject::invokeMethod(
        &receiver_,
        [this, operation = std::move(operation)] {
            if (closed_.load()) return;
            const RunningScope scope(running_);
            operation();
        },
        Qt::QueuedConnection);
    waiting_.fetch_sub(1);
    return true;
}

void WindowCalls::close() {
    closed_.store(true);
    QCoreApplication::removePostedEvents(&receiver_, QEvent::MetaCall);
    if (running_ > 0) return;
    // A worker that passed its test of closed_ just before may not have queued its call yet.
    while (waiting_.load() > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        QCoreApplication::removePostedEvents(&receiver_, QEvent::MetaCall);
    }
}

}  // namespace goods::ui
