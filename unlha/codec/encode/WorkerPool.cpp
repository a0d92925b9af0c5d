/*
 * Runs posted jobs on a fixed set of threads. post() queues a job and wakes one thread, and run()
 * takes jobs in queue order and records any exception thrown by the work. wait() and drain() block
 * until the job's done_ flag is set; only wait() rethrows the recorded error. All job fields are
 * read and written under mutex_.
 */
#include "unlha/codec/encode/WorkerPool.h"

#include <utility>

namespace unlha::encode {

WorkerPool::WorkerPool(int threads)
{
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        // Queued jobs that never started are marked done, so a later wait on them returns without
        // their work having run.
        for (PoolJob* job : queue_)
            job->done_ = true;
        queue_.clear();
    }
    posted_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void WorkerPool::post(PoolJob& job, std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        job.work_ = std::move(work);
        job.done_ = false;
        job.error_ = nullptr;
        queue_.push_back(&job);
    }
    posted_.notify_one();
}

void WorkerPool::wait(PoolJob& job)
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return job.done_; });
    if (job.error_)
        std::rethrow_exception(std::exchange(job.error_, nullptr));
}

void WorkerPool::drain(PoolJob& job) noexcept
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return job.done_; });
    job.error_ = nullptr;
}

void WorkerPool::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [this] { return quit_ || !queue_.empty(); });
        // quit_ is tested before the queue, so jobs still queued at shutdown are not run.
        if (quit_)
            return;
        PoolJob& job = *queue_.front();
        queue_.pop_front();
        // The lock is released while the work runs, so other threads can take jobs and post() can
        // queue meanwhile.
        lock.unlock();
        std::exception_ptr error;
        try {
            job.work_();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        job.error_ = error;
        job.done_ = true;
        finished_.notify_all();
    }
}

}  // namespace unlha::encode
