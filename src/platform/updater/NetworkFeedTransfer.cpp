// The update check's network part, built as a module of its own and loaded at the first
// check (Updater.cpp): Qt Network and the libraries it brings (Kerberos, proxy resolution)
// are neither loaded nor relocated by a start that checks nothing.

#include "platform/updater/FeedTransfer.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace tidemark {

namespace {

class NetworkFeedTransfer final : public FeedTransfer {
public:
    explicit NetworkFeedTransfer(QNetworkReply* reply)
        : m_reply(reply)
    {
    }

    // A finished reply deletes itself; one still under way is abandoned unanswered.
    ~NetworkFeedTransfer() override
    {
        if (m_reply && !m_reply->isFinished()) {
            m_reply->disconnect();
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    void abort() override
    {
        if (m_reply && !m_reply->isFinished())
            m_reply->abort();
    }

private:
    QPointer<QNetworkReply> m_reply;
};

class NetworkFeedTransport final : public FeedTransport {
public:
    std::unique_ptr<FeedTransfer> get(const FeedRequest& feed,
        std::function<void(qint64 received)> progress,
        std::function<void(const FeedResponse& response)> finished) override
    {
        QNetworkRequest request(feed.url);
        request.setTransferTimeout(static_cast<int>(feed.transferTimeout.count()));
        request.setHeader(QNetworkRequest::UserAgentHeader, feed.userAgent);
        request.setAttribute(
            QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        QNetworkReply* reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
            [progress = std::move(progress)](qint64 received, qint64) {
                if (progress)
                    progress(received);
            });
        QObject::connect(
            reply, &QNetworkReply::finished, reply, [reply, finished = std::move(finished)] {
                FeedResponse response;
                const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                if (status.isValid())
                    response.httpStatus = status.toInt();
                response.reasonPhrase
                    = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
                response.failed = reply->error() != QNetworkReply::NoError;
                response.errorString = reply->errorString();
                response.body = reply->readAll();
                reply->deleteLater();
                if (finished)
                    finished(response);
            });
        return std::make_unique<NetworkFeedTransfer>(reply);
    }

private:
    QNetworkAccessManager m_network;
};

} // namespace

} // namespace tidemark

extern "C" __attribute__((visibility("default"))) tidemark::FeedTransport*
tidemark_make_feed_transport()
{
    return new tidemark::NetworkFeedTransport;
}
