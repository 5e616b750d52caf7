#include "platform/ui/PaintThread.hpp"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace tidemark {

namespace {

// The paint thread's lock. Constant-initialised, so that nothing writes it at run time: the
// loop takes it first on a thread of Qt's pool, which got the loop through the pool's own
// locks, and those ThreadSanitizer cannot see (Qt is not built with it), so a lock made at
// run time would be reported as a race with the loop's first lock of it. Everything else the
// loop reads was written before the caller released this lock.
constinit std::mutex g_paintMutex;

class PaintThread {
public:
    static PaintThread& shared()
    {
        static PaintThread thread;
        return thread;
    }

    void run(const std::function<void()>& job)
    {
        std::unique_lock lock(g_paintMutex);
        if (!QCoreApplication::instance() || m_stopping || QThread::currentThread() == m_thread) {
            lock.unlock();
            job();
            return;
        }
        if (!m_running)
            start(lock);
        m_job = &job;
        m_error = nullptr;
        m_state.store(posted, std::memory_order_release);
        m_changed.notify_all();
        // The paint thread normally takes the job within microseconds. Where it is slow to
        // wake, the job runs here (with the split fills) rather than waiting on it. This
        // thread waits asleep either way: spinning for another thread takes the processor
        // from it on a machine with few cores.
        if (!m_changed.wait_for(lock, claimWithin,
                [this] { return m_state.load(std::memory_order_acquire) != posted; })) {
            m_state.store(idle, std::memory_order_release);
            lock.unlock();
            job();
            return;
        }
        m_changed.wait(lock, [this] { return m_state.load(std::memory_order_acquire) == done; });
        m_state.store(idle, std::memory_order_relaxed);
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
    }

    // Ends the loop before the application (and later the pool, which waits for its jobs)
    // goes away.
    static void stop()
    {
        PaintThread& self = shared();
        std::unique_lock lock(g_paintMutex);
        if (!self.m_running)
            return;
        self.m_stopping = true;
        self.m_changed.notify_all();
        self.m_changed.wait(lock, [&self] { return !self.m_running; });
        self.m_stopping = false;
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(pool->maxThreadCount() - 1);
    }

private:
    enum State { idle, posted, running, done };
    static constexpr std::chrono::microseconds claimWithin { 200 };

    void start(std::unique_lock<std::mutex>& lock)
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        // The loop holds its thread for good: the fills of other threads keep every thread
        // they had, and a pool of one thread does not wait on itself.
        pool->setMaxThreadCount(pool->maxThreadCount() + 1);
        m_running = true;
        pool->start([this] { loop(); });
        m_changed.wait(lock, [this] { return m_thread != nullptr; });
        qAddPostRoutine(&PaintThread::stop);
    }

    void loop()
    {
        std::unique_lock lock(g_paintMutex);
        m_thread = QThread::currentThread();
        m_changed.notify_all();
        for (;;) {
            m_changed.wait(lock,
                [this] { return m_state.load(std::memory_order_acquire) == posted || m_stopping; });
            if (m_state.load(std::memory_order_acquire) != posted) {
                if (m_stopping)
                    break;
                continue; // the caller took it back
            }
            m_state.store(running, std::memory_order_release);
            // The caller waits to hear the job was taken.
            m_changed.notify_all();
            const std::function<void()>* job = m_job;
            lock.unlock();
            std::exception_ptr error;
            try {
                (*job)();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            m_error = error;
            m_state.store(done, std::memory_order_release);
            m_changed.notify_all();
        }
        m_thread = nullptr;
        m_running = false;
        m_changed.notify_all();
    }

    std::condition_variable m_changed;
    std::atomic<int> m_state { idle };
    const std::function<void()>* m_job = nullptr;
    std::exception_ptr m_error;
    QThread* m_thread = nullptr;
    bool m_running = false;
    bool m_stopping = false;
};

} // namespace

void runOnPaintThread(const std::function<void()>& job)
{
    PaintThread::shared().run(job);
}

void drawImageByRects(
    QPainter& painter, const QPointF& topLeft, const QImage& image, const QRegion& region)
{
    const double ratio = image.devicePixelRatio();
    const QRectF covered(topLeft, image.deviceIndependentSize());
    for (const QRect& rect : region) {
        const QRectF part = QRectF(rect).intersected(covered);
        if (part.isEmpty())
            continue;
        const QRectF source = part.translated(-topLeft);
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        painter.drawImage(part, image,
            QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio,
                source.height() * ratio));
        painter.restore();
    }
}

} // namespace tidemark
