#pragma once
// Work off the main thread: the one way the program runs a job elsewhere.
// The program gives each job a thread of its own (ThreadWorkers), and draws
// pictures ahead on Qt's pool (platform/qt/QtPoolWorkers); tests may use
// InlineWorkers (tests/support/), which runs a job on the caller's thread,
// at once or when the test says so.
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// A job's result. Like the future of std::async, it waits for its job as it
// goes (destroyed or assigned over), so nothing the job reads is freed under it.
template <class T>
class Background {
public:
    Background() = default;
    explicit Background(std::future<T> future) : future_(std::move(future)) {}
    Background(Background&&) noexcept = default;
    Background& operator=(Background&& other) noexcept {
        if (this != &other) {
            wait();
            future_ = std::move(other.future_);
        }
        return *this;
    }
    ~Background() { wait(); }

    bool valid() const { return future_.valid(); }
    // Done (a job that was started and has ended); false when there is none.
    bool ready() const { return valid() && future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    void wait() const {
        if (future_.valid()) future_.wait();
    }
    // The result, waiting for it; the handle is empty afterwards.
    T get() { return future_.get(); }

private:
    std::future<T> future_;
};

class Workers {
public:
    virtual ~Workers() = default;
    // Runs job off the caller's thread (InlineWorkers: on it), and forgets it.
    virtual void start(std::function<void()> job) = 0;

    // Runs job as start() does; its result comes through the handle.
    template <class F>
    auto run(F job) -> Background<std::invoke_result_t<F&>> {
        using Result = std::invoke_result_t<F&>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
        Background<Result> result(task->get_future());
        start([task] { (*task)(); });
        return result;
    }
};

// A thread for each job, so that no job waits behind another (a scan, a blur
// and a page touch run at once at a start). The destructor waits for them all.
class ThreadWorkers final : public Workers {
public:
    ThreadWorkers() = default;
    ThreadWorkers(const ThreadWorkers&) = delete;
    ~ThreadWorkers() override;
    void start(std::function<void()> job) override;
    // Jobs started and not yet ended.
    std::size_t runningCount() const;

private:
    struct Running;
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<Running>> running_;
};
