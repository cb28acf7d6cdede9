// The health check: the store answers a trivial query.
#include "Service.h"

namespace svc {

bool Service::healthy() {
    try {
        Store::Lease lease = store_.acquire();
        try {
            lease->query("SELECT 1");
        } catch (const std::exception&) {
            lease.discard();  // a broken connection is not handed out again
            return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace svc
