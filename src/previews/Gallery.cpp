/*
 * Renders every registered preview into PNG files and an HTML page that shows them. writeGallery
 * walks providers, then states, then variants, and renders each variant on the main thread at the
 * first two device pixel ratios with renderWidget. It hands each image to ImageWriters, whose
 * threads encode and save it while rendering goes on. Only after finish has joined those threads
 * are failed files subtracted from the count and index.html written. slug names the folders and
 * files, and htmlEscaped protects names placed in the page.
 */
#include "previews/Gallery.hpp"

#include "toolkit/UIElementPreview.hpp"
#include "toolkit/ViewExtensions.hpp"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace tidemark::previews {

namespace {

// Escapes the four characters that could end text or a double-quoted attribute; the page quotes
// every attribute with '"', so a single quote passes unchanged.
std::string htmlEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The ratio is rounded to a whole number: 1 gives "@1x.png" and 2 gives "@2x.png".
std::string ratioSuffix(double ratio)
{
    return "@" + std::to_string(int(std::lround(ratio))) + "x.png";
}

// Encodes and writes the images on threads of its own: PNG's filters and deflate take about
// two thirds of the gallery's time, and only the rendering needs the main thread. A few
// images wait at most, so that memory stays bounded while the encoders catch up.
class ImageWriters {
public:
    ImageWriters()
    {
        // hardware_concurrency may answer 0, which the clamp turns into one thread; eight cores
        // still give four.
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back([this] { run(); });
    }
    ImageWriters(const ImageWriters&) = delete;
    ImageWriters& operator=(const ImageWriters&) = delete;
    ~ImageWriters() { finish(); }

    // Blocks the rendering thread while maxWaiting jobs are queued, so at most 16 rendered images
    // wait in memory besides those being encoded.
    void write(QImage image, std::filesystem::path path)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_queue.size() < maxWaiting; });
        m_queue.push_back({ std::move(image), std::move(path) });
        m_work.notify_one();
    }

    // Waits for every image given; answers the files that could not be written.
    std::vector<std::string> finish()
    {
        {
            std::lock_guard lock(m_mutex);
            // Set under the lock so a worker cannot test the predicate and then miss the wake-up.
            m_done = true;
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
        // The threads are joined, so m_failed is read without the lock; the destructor's second
        // call finds no threads and answers an empty list.
        return std::move(m_failed);
    }

private:
    static constexpr std::size_t maxWaiting = 16;
    struct Job {
        QImage image;
        std::filesystem::path path;
    };

    // Workers keep taking jobs after m_done is set and return only once the queue is also empty,
    // so every image written before finish is saved.
    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [this] { return m_done || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Wakes one writer blocked on a full queue as soon as a slot frees, before the slow
            // encoding starts.
            m_room.notify_one();
            // Saved outside the lock so several encoders run at once; a failure is only recorded,
            // never retried.
            const bool saved = job.image.save(QString::fromStdString(job.path.string()), "PNG");
            if (!saved) {
                std::lock_guard lock(m_mutex);
                m_failed.push_back(job.path.string());
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<Job> m_queue;
    std::vector<std::string> m_failed;
    bool m_done = false;
    std::vector<std::thread> m_threads;
};

} // namespace

QImage renderWidget(QWidget* widget, double devicePixelRatio)
{
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    // Queued work (environment, preference gathering, layout requests) settles first.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Its own size, whatever the screen's: the offscreen screen is small.
    resizeToContent(widget);
    QCoreApplication::processEvents();
    // A widget with no size still yields a 1×1 image instead of an empty one.
    const QSize size = widget->size().expandedTo(QSize(1, 1));
    // Physical pixels are the logical size times the ratio (120×40 at 2 gives 240×80); the ratio
    // set on the image lets the widget paint in logical coordinates.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QWidget::RenderFlags flags = QWidget::DrawChildren;
    if (widget->autoFillBackground())
        flags |= QWidget::DrawWindowBackground;
    widget->render(&image, QPoint(), QRegion(), flags);
    return image;
}

// Runs of other characters become one hyphen, and leading and trailing hyphens are dropped: "Task
// list (dark)" gives "Task-list-dark". Bytes of non-ASCII letters count as other characters.
std::string slug(const std::string& name)
{
    std::string out;
    bool hyphen = false;
    for (const char c : name) {
        const bool keep
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (keep) {
            out += c;
            hyphen = false;
        } else if (!hyphen && !out.empty()) {
            out += '-';
            hyphen = true;
        }
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? "unnamed" : out;
}

GalleryResult writeGallery(const PreviewRegistry& registry, const std::filesystem::path& directory)
{
    GalleryResult result;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        result.problems.push_back(
            "Cannot make the folder " + directory.string() + ": " + error.message());
        return result;
    }
    std::ostringstream html;
    html
        << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<title>Tidemark previews</title>\n<style>\n"
        << "body{font-family:sans-serif;background:#f4f4f4;margin:2em}\n"
        << "section{margin-bottom:2em}\n.states{display:flex;flex-wrap:wrap;gap:1.5em}\n"
        << ".variants{display:flex;flex-wrap:wrap;gap:1em;align-items:flex-start}\n"
        << "figure{margin:0;padding:.5em;background:repeating-conic-gradient(#ddd 0 25%,#fff 0 50%)"
           " 0 0/16px 16px;border:1px solid #ccc}\n"
        << "figcaption{font-size:.8em;color:#333;margin-top:.3em}\n</style>\n</head>\n<body>\n"
        << "<h1>Tidemark previews</h1>\n";
    ImageWriters writers;
    for (const PreviewProvider& provider : registry.providers()) {
        html << "<section>\n<h2>" << htmlEscaped(provider.name) << "</h2>\n";
        for (const PreviewState& state : provider.states) {
            html << "<h3>" << htmlEscaped(state.name) << "</h3>\n<div class=\"variants\">\n";
            const std::filesystem::path folder
                = std::filesystem::path(slug(provider.name)) / slug(state.name);
            std::filesystem::create_directories(directory / folder, error);
            const UIElementPreview preview(state.make);
            for (const PreviewVariant& variant : preview.variants()) {
                std::string sources[2];
                // At most the first two ratios are used, matching the src and 2x srcset slots
                // below.
                for (std::size_t r = 0; r < devicePixelRatios.size() && r < 2; ++r) {
                    const double ratio = devicePixelRatios[r];
                    const std::filesystem::path file
                        = folder / (slug(variant.identifier) + ratioSuffix(ratio));
                    std::unique_ptr<QWidget> widget(preview.make(variant));
                    const QImage image = renderWidget(widget.get(), ratio);
                    // Each widget is destroyed right after painting, so only one preview widget
                    // exists at a time.
                    widget.reset();
                    writers.write(image, directory / file);
                    // Counted when queued; the loop after finish subtracts each image that could
                    // not be saved.
                    ++result.images;
                    sources[r] = file.generic_string();
                }
                const std::string caption
                    = variant.name.empty() ? "(" + variant.identifier + ")" : variant.name;
                html << "<figure><img src=\"" << htmlEscaped(sources[0]) << "\" srcset=\""
                     << htmlEscaped(sources[1]) << " 2x\" alt=\"" << htmlEscaped(state.name) << ", "
                     << htmlEscaped(caption) << "\"><figcaption>" << htmlEscaped(caption)
                     << "</figcaption></figure>\n";
            }
            html << "</div>\n";
        }
        html << "</section>\n";
    }
    // finish must come before index.html is written and the result returned, so every image is on
    // disk and every failure counted.
    for (const std::string& failed : writers.finish()) {
        result.problems.push_back("Cannot write " + failed);
        --result.images;
    }
    html << "</body>\n</html>\n";
    const auto index = directory / "index.html";
    std::ofstream out(index, std::ios::binary | std::ios::trunc);
    out << html.str();
    out.close();
    // Checked after close so that a failed final flush is reported too.
    if (!out)
        result.problems.push_back("Cannot write " + index.string());
    return result;
}

} // namespace tidemark::previews
