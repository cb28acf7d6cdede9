// One client connection of the HTTP layer: its life from the first byte to the close, the
// framing of its requests and the deadlines on each step.
#pragma once

#include <optional>

#include "HttpClock.h"
#include "HttpServerImpl.h"

namespace svc {

// One connection. Its life has one owner: every handler (reads, writes, the timer, the pool's
// reply) runs on the connection's strand, at most one read is pending at a time, and a
// handler that finds the connection in another state than the one it was started for ends
// without touching the parser or the buffer. Nothing a handler throws leaves the connection.
class Client : public std::enable_shared_from_this<Client> {
  public:
    Client(HttpServer::Impl& server, tcp::socket socket, std::string peer);
    ~Client();

    void start();

    // From any thread: closes the connection on its own strand.
    void closeSoon() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->close(); });
    }
    // From any thread, when the server stops: a request already read is still answered (and
    // the connection closed after it); any other connection closes now.
    void finishSoon();
    // Takes the connection out of the counts once: false when it has left them already.
    bool claimRelease() { return !released_.exchange(true); }
    // The address the per-address limit counts it under (an IPv6 client's /64).
    const std::string& group() const { return group_; }

  private:
    enum class State { Idle, Headers, Body, Working, Writing, Draining, Closed };

    template <typename Step>
    void guarded(Step step);

    void arm(std::chrono::milliseconds d);
    void disarm();

    void expired();

    // Between requests: no buffer is held until the next byte arrives.
    void waitIdle();

    // Reads more into the buffer. What the read brings is framed while the request is still
    // being read, dropped while a refusal is sent or the connection drains, and ignored once
    // it is closed.
    void read();

    std::string_view pending() const;

    // Frames as much of the buffer as has arrived; reads more, answers, or refuses.
    void advance();

    // An HTTP/1.1 client that asks for "100 Continue" (an HTTP/1.0 one is never sent it).
    static bool expectsContinue(const http::request<http::string_body>& req);
    void sendContinue();

    // A whole request: the service answers it on the pool (the hashing calls on their own
    // share of it).
    void dispatch();

    void write(std::string out);
    void written(beast::error_code ec);

    // A refusal of the HTTP layer's own; the connection closes after it. A read may still be
    // pending (a timeout): it is left to end on its own, and what it brings is dropped.
    void refuse(int status);

    // Sends what is queued, then closes: the peer reads the whole reply.
    // After a refusal the client may still be sending: what it sends is read and dropped for
    // a moment, so that closing does not reset the connection before the reply is read.
    void shutdown();
    void drain();

    void close();

    HttpServer::Impl& s_;
    tcp::socket socket_;
    // The connection's deadlines run on the HTTP layer's clock (manual under the fuzzer).
    asio::basic_waitable_timer<HttpClock, HttpWaitTraits> timer_;
    std::string peer_;
    std::string group_;
    beast::flat_buffer buffer_{1 << 20};
    size_t scanned_ = 0;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string out_;
    std::string waiting_;  // a reply held back until "100 Continue" is sent
    State state_ = State::Idle;
    bool keepAlive_ = true;
    bool refused_ = false;
    bool reading_ = false;     // a read into buffer_ is pending
    bool continuing_ = false;  // "100 Continue" is being written
    unsigned generation_ = 0;
    std::atomic<bool> released_{false};
};

}  // namespace svc
