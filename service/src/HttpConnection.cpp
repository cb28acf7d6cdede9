#include "HttpConnection.h"

#include "HttpWire.h"

namespace svc {

// Runs one step of the connection; whatever it throws closes this connection alone.
template <typename Step>
void Client::guarded(Step step) {
    try {
        step();
    } catch (const std::exception&) {
        s_.metrics.refused("exception");
        close();
    }
}

Client::Client(HttpServer::Impl& server, tcp::socket socket, std::string peer)
    : s_(server),
      socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      peer_(std::move(peer)),
      group_(addressGroup(peer_)) {
    ++s_.metrics.open;
}

Client::~Client() {
    s_.registry.busy(this);
    s_.registry.remove(this);
    if (claimRelease()) s_.registry.release(group_);
    --s_.metrics.open;
}

void Client::start() {
    s_.registry.add(shared_from_this());
    guarded([this] { waitIdle(); });
}

void Client::finishSoon() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        if (self->state_ != State::Working && self->state_ != State::Writing) self->close();
    });
}

void Client::arm(std::chrono::milliseconds d) {
    ++generation_;
    timer_.expires_after(d);
    timer_.async_wait([self = shared_from_this(), g = generation_](beast::error_code ec) {
        if (!ec && g == self->generation_) self->guarded([&] { self->expired(); });
    });
}

void Client::disarm() {
    ++generation_;
    timer_.cancel();
}

void Client::expired() {
    switch (state_) {
        case State::Headers:
        case State::Body:
            s_.metrics.refused("timeout");
            refuse(408);
            break;
        case State::Idle:
        case State::Writing:
        case State::Draining:
            close();
            break;
        default:
            break;
    }
}

void Client::waitIdle() {
    state_ = State::Idle;
    buffer_.clear();
    buffer_.shrink_to_fit();
    scanned_ = 0;
    arm(s_.limits.idleTime);
    s_.registry.becameIdle(shared_from_this());
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
        if (self->state_ != State::Idle) return;
        if (ec) return self->close();
        self->guarded([&] {
            self->s_.registry.busy(self.get());
            self->state_ = State::Headers;
            self->arm(self->s_.limits.headerTime);
            self->read();
        });
    });
}

void Client::read() {
    if (reading_) return;  // the pending read goes on with what it brings
    // What a refused client still sends is dropped in large reads, so a flood of it
    // costs few wake-ups.
    auto space = buffer_.prepare(state_ == State::Draining ? 65536 : 4096);
    reading_ = true;
    socket_.async_read_some(space, [self = shared_from_this()](beast::error_code ec, size_t n) {
        self->reading_ = false;
        if (self->state_ == State::Closed) return;
        if (ec) return self->close();
        self->buffer_.commit(n);
        if (self->state_ == State::Headers || self->state_ == State::Body)
            self->guarded([&] { self->advance(); });
        else if (self->state_ == State::Draining)
            self->guarded([&] { self->drain(); });
        // Otherwise a refusal is on its way: the bytes wait, and drain() drops them.
    });
}

std::string_view Client::pending() const {
    auto d = buffer_.data();
    return {static_cast<const char*>(d.data()), d.size()};
}

void Client::advance() {
    if (state_ == State::Headers) {
        std::string_view data = pending();
        size_t from = scanned_ > 3 ? scanned_ - 3 : 0;
        size_t end = data.find("\r\n\r\n", from);
        if (end == data.npos) {
            scanned_ = data.size();
            if (data.size() > s_.limits.headerBytes) {
                s_.metrics.refused("header_size");
                return refuse(431);
            }
            return read();
        }
        size_t headerEnd = end + 4;
        if (headerEnd > s_.limits.headerBytes + 4) {
            s_.metrics.refused("header_size");
            return refuse(431);
        }
        if (int bad = checkHeaderBlock(data.substr(0, headerEnd), s_.limits.headerCount)) {
            s_.metrics.refused(bad == 431 ? "header_count" : "framing");
            return refuse(bad);
        }
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(s_.limits.headerBytes + 4));
        parser_->body_limit(s_.limits.bodyBytes);
        beast::error_code ec;
        size_t used = parser_->put(asio::buffer(data.data(), headerEnd), ec);
        if (ec || !parser_->is_header_done()) {
            s_.metrics.refused(ec == http::error::body_limit ? "body_size" : "framing");
            return refuse(ec == http::error::body_limit ? 413 : 400);
        }
        buffer_.consume(used);
        scanned_ = 0;
        state_ = State::Body;
        arm(s_.limits.bodyTime);
        // A client that waits to be told to send its body is told so.
        if (!parser_->is_done() && buffer_.size() == 0 && expectsContinue(parser_->get()))
            sendContinue();
    }
    // The body, as much as has arrived.
    for (;;) {
        if (parser_->is_done()) return dispatch();
        if (buffer_.size() == 0) return read();
        beast::error_code ec;
        size_t used = parser_->put(buffer_.data(), ec);
        buffer_.consume(used);
        if (ec && ec != http::error::need_more) {
            s_.metrics.refused(ec == http::error::body_limit ? "body_size" : "framing");
            return refuse(ec == http::error::body_limit ? 413 : 400);
        }
        if (ec == http::error::need_more || (used == 0 && !parser_->is_done())) {
            // The parser waits for a whole chunk line or trailer: neither may outgrow
            // the header limit.
            if (buffer_.size() > s_.limits.headerBytes) {
                s_.metrics.refused("chunk_size");
                return refuse(431);
            }
            return read();
        }
    }
}

bool Client::expectsContinue(const http::request<http::string_body>& req) {
    if (req.version() < 11) return false;
    auto e = req.find(http::field::expect);
    return e != req.end() && iequals(trim({e->value().data(), e->value().size()}), "100-continue");
}

void Client::sendContinue() {
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    continuing_ = true;
    asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                      [self = shared_from_this()](beast::error_code ec, size_t) {
                          self->continuing_ = false;
                          if (self->state_ == State::Closed) return;
                          if (ec) return self->close();
                          // The reply was ready first: it follows now.
                          if (!self->waiting_.empty())
                              self->guarded([&] { self->write(std::move(self->waiting_)); });
                      });
}

void Client::dispatch() {
    state_ = State::Working;
    disarm();
    auto req = parser_->release();
    parser_.reset();
    keepAlive_ = req.keep_alive();
    auto started = Clock::now();
    std::string forwarded;
    for (auto [f, e] = req.equal_range("X-Forwarded-For"); f != e; ++f) {
        if (!forwarded.empty()) forwarded += ',';
        forwarded += std::string(f->value());
    }
    std::string_view target(req.target().data(), req.target().size());
    auto& pool = s_.service.hashes(target.substr(0, target.find('?'))) ? s_.hashPool : s_.pool;
    asio::post(pool, [self = shared_from_this(), req = std::move(req),
                      forwarded = std::move(forwarded), started]() mutable {
        bool allowPost = false;
        std::string path;
        std::string out;
        try {
            Reply r = self->s_.answer(req, self->peer_, forwarded, allowPost, path);
            double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            bool storeFailure = r.status == 503 && self->s_.service.knows(path);
            self->s_.finished(self->s_.pathLabel(path), r.status, seconds, storeFailure);
            // A stopping server closes each connection after its last reply.
            out = serialize(r, self->keepAlive_ && !self->s_.stopped, allowPost);
        } catch (const std::exception&) {
            self->s_.metrics.refused("exception");
            out.clear();
        }
        asio::post(self->socket_.get_executor(), [self, out = std::move(out)]() mutable {
            if (out.empty()) return self->close();
            self->guarded([&] { self->write(std::move(out)); });
        });
    });
}

void Client::write(std::string out) {
    if (state_ == State::Closed) return;
    state_ = State::Writing;
    arm(s_.limits.writeTime);
    if (continuing_) {
        // "100 Continue" is still going out: the reply follows it.
        waiting_ = std::move(out);
        return;
    }
    out_ = std::move(out);
    asio::async_write(socket_, asio::buffer(out_),
                      [self = shared_from_this()](beast::error_code ec, size_t) {
                          self->guarded([&] { self->written(ec); });
                      });
}

void Client::written(beast::error_code ec) {
    if (state_ == State::Closed) return;
    out_.clear();
    out_.shrink_to_fit();
    if (ec || !keepAlive_ || s_.stopped) return shutdown();
    if (buffer_.size() > 0) {
        // A pipelined request has arrived already.
        state_ = State::Headers;
        scanned_ = 0;
        arm(s_.limits.headerTime);
        return advance();
    }
    waitIdle();
}

void Client::refuse(int status) {
    keepAlive_ = false;
    refused_ = true;
    parser_.reset();
    s_.finished("other", status, 0, false);
    write(serialize(Service::error(status, refusalText(status)), false, false));
}

void Client::shutdown() {
    beast::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    if (!refused_) return close();
    state_ = State::Draining;
    arm(std::chrono::milliseconds(1000));
    drain();
}

void Client::drain() {
    if (reading_) return;  // the pending read comes back here
    buffer_.clear();
    read();
}

void Client::close() {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    disarm();
    s_.registry.busy(this);
    beast::error_code ec;
    socket_.close(ec);
    parser_.reset();
    if (claimRelease()) s_.registry.release(group_);
    s_.registry.remove(this);
}

}  // namespace svc
