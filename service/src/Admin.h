// The operator's console at /admin: plain HTML pages and forms, a stylesheet and a little
// script of our own, all served from here. It knows nothing of the HTTP library: the server
// hands it the request's parts and sends back the Reply, header fields and all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "AdminStore.h"
#include "Service.h"
#include "Store.h"

namespace svc {

struct AdminRequest {
    std::string_view method;  // "GET" or "POST"
    std::string_view path;    // without the query
    std::string_view query;   // after '?', still encoded
    std::string_view cookie;  // the Cookie header's value
    std::string_view body;    // a form, application/x-www-form-urlencoded
    std::string_view client;  // the client's address, as the throttles count it
};

class AdminConsole {
  public:
    // `service` gives the clock and the login throttle; both it and `store` outlive the
    // console. `secure`: the cookie is marked Secure (the service is reached over https).
    AdminConsole(Store& store, Service& service, bool secure);

    // Whether `path` is the console's ("/admin" and below).
    static bool handles(std::string_view path);
    Reply handle(const AdminRequest& request);

    // Where the health page reads the HTTP layer's figures (the text of /metrics); unset,
    // it shows the store's alone.
    void setMetrics(std::function<std::string()> metrics) { metrics_ = std::move(metrics); }
    void setSecure(bool secure) { secure_ = secure; }

    static constexpr int64_t kSessionSeconds = 8 * 3600;
    static constexpr char kCookie[] = "zendrel_admin";
    static constexpr char kPreCookie[] = "zendrel_admin_signin";

  private:
    // The console's pages and forms: one table of method, path, who may use it and handler.
    enum class Access;
    struct Visit;
    struct Route;
    static const Route kRoutes[];

    Reply script(const Visit&);
    Reply style(const Visit&);
    Reply signInForm(const Visit&);
    Reply signIn(const Visit&);
    Reply home(const Visit&);
    Reply players(const Visit&);
    Reply messages(const Visit&);
    Reply scores(const Visit&);
    Reply health(const Visit&);
    Reply audit(const Visit&);
    Reply signOut(const Visit&);
    Reply change(const Visit&);

    Reply signInPage(const AdminRequest& r, std::string_view problem, int status);
    Reply signIn(const AdminRequest& r);

    Store& store_;
    Service& service_;
    bool secure_;
    std::function<std::string()> metrics_;
};

}  // namespace svc
