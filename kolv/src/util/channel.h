// Channel<T>: an unbounded FIFO between two threads, with separate sending and receiving ends.
#pragma once

#include "kolv/src/util/result.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kolv {

template <class T> class Sender;
template <class T> class Receiver;
template <class T> std::pair<Sender<T>, Receiver<T>> make_channel();

namespace detail {
// What both ends share; an end that goes away marks itself gone, so the other can tell.
template <class T> struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    bool sender_alive = true;
    bool receiver_alive = true;
};
} // namespace detail

// What a non-blocking receive found.
enum class RecvStatus { Value, Empty, Disconnected };

template <class T> class TryRecv {
public:
    explicit TryRecv(T value) : value_(std::move(value)) {}
    explicit TryRecv(RecvStatus status) : status_(status) {}

    RecvStatus status() const { return status_; }
    bool has_value() const { return status_ == RecvStatus::Value; }
    explicit operator bool() const { return has_value(); }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }

private:
    RecvStatus status_ = RecvStatus::Value;
    std::optional<T> value_;
};

// The sending end; move-only. Destroying it disconnects the receiver once the queue is drained.
// A default-constructed end belongs to no channel and is disconnected.
template <class T> class Sender {
public:
    Sender() = default;
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            disconnect();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { disconnect(); }

    // Queues the value; fails (dropping it) when the receiving end is gone.
    Result<void> send(T value) {
        if (!state_)
            return make_error("sending on a closed channel");
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive)
                return make_error("sending on a channel whose receiver is gone");
            state_->queue.push_back(std::move(value));
        }
        state_->ready.notify_one();
        return {};
    }

    bool is_disconnected() const {
        if (!state_)
            return true;
        std::lock_guard lock(state_->mutex);
        return !state_->receiver_alive;
    }

private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    void disconnect() {
        if (!state_)
            return;
        {
            std::lock_guard lock(state_->mutex);
            state_->sender_alive = false;
        }
        state_->ready.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The receiving end; move-only. Destroying it makes every later send fail. A default-constructed
// end belongs to no channel and is disconnected.
template <class T> class Receiver {
public:
    Receiver() = default;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            disconnect();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { disconnect(); }

    // Takes the next value without waiting. Values sent before the sender went away are still
    // delivered; only then does the channel report itself disconnected.
    TryRecv<T> try_recv() {
        if (!state_)
            return TryRecv<T>(RecvStatus::Disconnected);
        std::lock_guard lock(state_->mutex);
        return take_locked();
    }

    // Waits for the next value; nothing when the sender is gone and the queue is drained.
    std::optional<T> recv() {
        if (!state_)
            return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return !state_->queue.empty() || !state_->sender_alive; });
        TryRecv<T> got = take_locked();
        if (!got)
            return std::nullopt;
        return std::move(got).value();
    }

    // True when the sender is gone; values may still be queued.
    bool is_disconnected() const {
        if (!state_)
            return true;
        std::lock_guard lock(state_->mutex);
        return !state_->sender_alive;
    }

private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    TryRecv<T> take_locked() {
        if (state_->queue.empty())
            return TryRecv<T>(state_->sender_alive ? RecvStatus::Empty : RecvStatus::Disconnected);
        TryRecv<T> got(std::move(state_->queue.front()));
        state_->queue.pop_front();
        return got;
    }

    void disconnect() {
        if (!state_)
            return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            // Values nobody will read are released here, outside the lock.
            dropped.swap(state_->queue);
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T> std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

} // namespace kolv
