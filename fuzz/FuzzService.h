// The service the service's fuzz targets feed: SQLite in a new temporary folder, removed
// afterwards, with libsodium's cheapest password hashes so that a run costs microseconds.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FieldCipher.h"
#include "Service.h"
#include "Store.h"

struct FuzzService {
    std::filesystem::path dir;
    svc::KeyPair keys = svc::KeyPair::generate();
    std::unique_ptr<svc::Store> store;
    std::unique_ptr<svc::Service> service;

    // `name` goes into the folder's name.
    explicit FuzzService(const std::string& name) {
        std::string tmpl = "/tmp/zendrel-" + name + "-XXXXXX";
        dir = mkdtemp(tmpl.data());
        store = svc::openSqliteStore((dir / "service.db").string());
        svc::Config config;
        config.opsLimit = 1;
        config.memLimit = 8192;
        config.outboxDir = (dir / "outbox").string();
        service = std::make_unique<svc::Service>(*store, keys, config);
    }
    ~FuzzService() {
        service.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    FuzzService(const FuzzService&) = delete;
    FuzzService& operator=(const FuzzService&) = delete;
};
