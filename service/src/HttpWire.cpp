#include "HttpWire.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace svc {

namespace {

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Content Too Large";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return status < 400 ? "OK" : status < 500 ? "Client Error" : "Server Error";
    }
}

// Headers every HTML page carries: not kept, not framed, no referrer, nothing but itself.
// A reply that names one of them itself (the console's policy lets its own script run) sends
// its own.
constexpr std::pair<const char*, const char*> kHtmlHeaders[] = {
    {"Cache-Control", "no-store"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Content-Security-Policy",
     "default-src 'none'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'"},
};

bool isTokenChar(unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

std::string urlDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < s.size() &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

const char* refusalText(int status) {
    switch (status) {
        case 400:
            return "the request is not well-formed HTTP";
        case 408:
            return "the request took too long to arrive";
        case 413:
            return "the request body is too large";
        case 431:
            return "the request's header fields are too large";
        case 503:
            return "the service has too many connections";
        default:
            return "the request was refused";
    }
}

std::string serialize(const Reply& r, bool keepAlive, bool allowPost) {
    std::string out;
    out.reserve(256 + r.body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(r.status);
    out += ' ';
    out += reasonPhrase(r.status);
    out += "\r\nContent-Type: ";
    out += r.contentType;
    out += "\r\nContent-Length: ";
    out += std::to_string(r.body.size());
    out += "\r\nX-Content-Type-Options: nosniff\r\n";
    if (r.contentType.rfind("text/html", 0) == 0) {
        for (const auto& [name, value] : kHtmlHeaders) {
            bool own = std::any_of(r.headers.begin(), r.headers.end(),
                                   [&](const auto& h) { return iequals(h.first, name); });
            if (own) continue;
            out += name;
            out += ": ";
            out += value;
            out += "\r\n";
        }
    }
    for (const auto& [name, value] : r.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    if (allowPost) out += "Allow: POST\r\n";
    if (r.retryAfter > 0) out += "Retry-After: " + std::to_string(r.retryAfter) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    out += r.body;
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int checkHeaderBlock(std::string_view block, int maxFields) {
    size_t eol = block.find("\r\n");
    const bool http11 = block.substr(0, eol).ends_with(" HTTP/1.1");
    std::string_view rest = block.substr(eol + 2);
    int fields = 0, lengths = 0, encodings = 0, hosts = 0;
    while (!rest.empty()) {
        eol = rest.find("\r\n");
        std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol + 2);
        if (line.empty()) break;
        if (++fields > maxFields) return 431;
        if (line.find_first_of("\r\n") != line.npos) return 400;
        if (line.front() == ' ' || line.front() == '\t') return 400;  // obs-fold
        size_t colon = line.find(':');
        if (colon == line.npos || colon == 0) return 400;
        std::string_view name = line.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(),
                         [](char c) { return isTokenChar(static_cast<unsigned char>(c)); }))
            return 400;
        std::string_view value = trim(line.substr(colon + 1));
        if (iequals(name, "content-length")) {
            ++lengths;
            if (value.empty() || value.size() > 15 ||
                value.find_first_not_of("0123456789") != value.npos)
                return 400;
        } else if (iequals(name, "transfer-encoding")) {
            if (++encodings > 1 || !iequals(value, "chunked")) return 400;
        } else if (iequals(name, "host")) {
            ++hosts;
        }
    }
    if (lengths > 1 || (lengths && encodings)) return 400;
    if (hosts > 1 || (http11 && hosts == 0)) return 400;
    return 0;
}

std::string formValue(std::string_view form, std::string_view key) {
    while (!form.empty()) {
        size_t amp = form.find('&');
        std::string_view pair = form.substr(0, amp);
        form = amp == form.npos ? std::string_view{} : form.substr(amp + 1);
        size_t eq = pair.find('=');
        if (urlDecode(pair.substr(0, eq)) == key)
            return eq == pair.npos ? "" : urlDecode(pair.substr(eq + 1));
    }
    return "";
}

}  // namespace svc
