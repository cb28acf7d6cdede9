// The zendrel-service program: its options, the key pair's home, and the run until a signal.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FieldCipher.h"
#include "HttpServer.h"
#include "Service.h"
#include "Store.h"

namespace svc {

struct Options {
    std::string dataDir;
    std::string listenHost = "127.0.0.1";
    int listenPort = 8080;
    std::string postgresUrl;  // empty: SQLite in dataDir/service.db
    std::string outboxDir;    // empty: dataDir/outbox
    std::string baseUrl;      // empty: http:// and the bound address
    int threads = 0;          // the pool that runs the requests' work; 0: defaultWorkers()
    int connections = 32;     // database connections the process opens at most
    unsigned long long opsLimit = 2;
    size_t memLimit = 64ull * 1024 * 1024;
    // The throttles (see Config): the tries each login counter lets go by, the longest wait,
    // and the rate limits (0: none).
    int loginTries = 5;
    int loginTriesAccount = 20;
    int loginTriesAddress = 50;
    int loginDelayMax = 300;
    int resetInterval = 600;
    int resetsPerHour = 10;
    int devkeysPerHour = 60;
    int backupsPerMinute = 60;
    HttpLimits http;  // the HTTP layer's limits (its `threads` is taken from `threads`)
};

// Reads the command line (and ZENDREL_PWHASH_OPSLIMIT / ZENDREL_PWHASH_MEMLIMIT); no value
// and a reason in `error` when it is not usable.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

// Opens the store the options name.
std::unique_ptr<Store> openStore(const Options& o);

// Makes the data folder (and the outbox) the user's alone: folders 0700, files 0600,
// tightening what exists already. Symbolic links are left as they are.
void makePrivate(const Options& o);

// The field cipher's key pair, made on first start: with SQLite kept in dataDir/fieldkeys.conf
// (mode 0600); with PostgreSQL kept in the database, so every process shares it, and written
// to the file too.
KeyPair loadKeys(Store& store, const std::string& dataDir);

// The whole program: opens everything, prints "listening on HOST:PORT", serves until SIGTERM
// or SIGINT. Returns the exit status.
int runProgram(const std::vector<std::string>& args);

}  // namespace svc
