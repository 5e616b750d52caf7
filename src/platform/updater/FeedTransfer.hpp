#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tidemark {

// What the update check asks of the network: one feed fetched over HTTP(S) or from a file.
// Qt Network lives in a module of its own (NetworkFeedTransfer.cpp), loaded at the first
// check, so that a start, which checks nothing, neither loads nor relocates it and the
// libraries it pulls in.
struct FeedRequest {
    QUrl url;
    QString userAgent;
    std::chrono::milliseconds transferTimeout { 30000 };
};

// How a transfer ended.
struct FeedResponse {
    // The HTTP status, 0 where there was none (a file, or no answer).
    int httpStatus = 0;
    QString reasonPhrase;
    // Whether the transfer failed, and why, in the network layer's words.
    bool failed = false;
    QString errorString;
    QByteArray body;
};

// One transfer under way; destroying it abandons the transfer without an answer.
class FeedTransfer {
public:
    virtual ~FeedTransfer() = default;
    // Ends the transfer now: `finished` is called with the transfer failed.
    virtual void abort() = 0;
};

// Starts transfers on the thread that makes it; `progress` and `finished` are called there.
class FeedTransport {
public:
    virtual ~FeedTransport() = default;
    virtual std::unique_ptr<FeedTransfer> get(const FeedRequest& request,
        std::function<void(qint64 received)> progress,
        std::function<void(const FeedResponse& response)> finished)
        = 0;
};

// The module's one entry point, found by this name: a new transport, owned by the caller.
using MakeFeedTransport = FeedTransport* (*)();
inline constexpr const char* makeFeedTransportSymbol = "tidemark_make_feed_transport";

} // namespace tidemark
