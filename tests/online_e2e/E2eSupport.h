// End-to-end runs: the real web service and the real game as child processes. The service
// listens on a free loopback port; the game runs headless with its desktop host (an embedded
// JVM) pointed at it, and is driven line by line through its automation interface. Both are
// stopped when their objects go.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/RapidJson.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace e2e {

// A child process with its standard input and output as pipes and its standard error in a file.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::string& errFile) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies takes its programs along
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) ::dup2(err, 2);
            ::close(in[1]);
            ::close(out[0]);
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool running() const { return pid_ > 0; }

    // One line of the child's output; empty after timeoutMs or at its end.
    std::string readLine(int timeoutMs = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now())
                                            .count());
            if (left <= 0 || fromChild_ < 0) return {};
            pollfd p{fromChild_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) return {};
            char buf[4096];
            ssize_t n = ::read(fromChild_, buf, sizeof buf);
            if (n <= 0) return {};
            buffer_.append(buf, static_cast<std::size_t>(n));
        }
    }

    void writeLine(const std::string& line) {
        std::string l = line + "\n";
        if (toChild_ >= 0 && ::write(toChild_, l.data(), l.size()) < 0) {
            ::close(toChild_);
            toChild_ = -1;
        }
    }

    // SIGTERM, then SIGKILL when it has not ended within two seconds.
    void stop() {
        if (toChild_ >= 0) ::close(toChild_);
        toChild_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 200; ++i) {
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (pid_ > 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
            }
        }
        if (fromChild_ >= 0) ::close(fromChild_);
        fromChild_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    std::string buffer_;
};

inline std::string binary(const char* name) {
    return std::string(ZENDREL_BIN_DIR) + "/" + name;
}

// The service on a free loopback port over its own data folder.
class Service {
  public:
    Service() {
        std::filesystem::create_directories(dir_.path());
        child_ = std::make_unique<Child>(
            std::vector<std::string>{binary("zendrel-service"), "--data", dir_.path(), "--listen",
                                     "127.0.0.1:0"},
            std::map<std::string, std::string>{}, dir_.file("service.log"));
        const std::string first = child_->readLine(15000);
        const std::string prefix = "listening on 127.0.0.1:";
        if (first.rfind(prefix, 0) == 0) port_ = std::atoi(first.c_str() + prefix.size());
        std::ifstream conf(dir_.file("fieldkeys.conf"));
        for (std::string line; std::getline(conf, line);) {
            if (line.rfind("cipher_modulus=", 0) == 0) modulus_ = line.substr(15);
            if (line.rfind("cipher_exponent=", 0) == 0) exponent_ = line.substr(16);
        }
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::string& modulus() const { return modulus_; }
    const std::string& exponent() const { return exponent_; }
    std::string outbox() const { return dir_.file("outbox"); }
    std::string file(const char* name) const { return dir_.file(name); }
    std::string log() const { return testing_support::readFile(dir_.file("service.log")); }
    void stop() { child_->stop(); }

  private:
    testing_support::TempDir dir_;
    std::unique_ptr<Child> child_;
    int port_ = 0;
    std::string modulus_, exponent_;
};

// The game, headless, with its desktop host, driven through the automation interface.
class Game {
  public:
    // serviceUrl empty: the service address points at a port nobody listens on.
    Game(const std::string& dataDir, const std::string& start, const std::string& serviceUrl,
         const std::string& modulus, const std::string& exponent)
        : logFile_(dataDir + "/game.log") {
        std::map<std::string, std::string> env = {
            {"ZENDREL_SERVICE_URL", serviceUrl},
            {"ZENDREL_CIPHER_MODULUS", modulus},
            {"ZENDREL_CIPHER_EXPONENT", exponent},
        };
        child_ =
            std::make_unique<Child>(std::vector<std::string>{binary("zendrel"), "--headless",
                                                             "--data", dataDir, "--start", start},
                                    env, logFile_);
        cmd("step 0.5");
    }
    ~Game() {
        if (child_) child_->writeLine("quit");
    }

    // One command and its answer line.
    std::string cmd(const std::string& line) {
        child_->writeLine(line);
        return child_->readLine(20000);
    }
    static bool ok(const std::string& answer) {
        return answer.find("\"ok\":true") != std::string::npos;
    }
    int count(const std::string& selector) {
        rapidjson::Document d;
        d.Parse(cmd("find " + selector).c_str());
        return d.IsObject() && d.HasMember("count") && d["count"].IsInt() ? d["count"].GetInt() : 0;
    }
    // Steps frames until the selector matches (the host's replies arrive in real time).
    bool waitFor(const std::string& selector, int timeoutMs = 8000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            cmd("step 0.05");
            if (count(selector) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // Steps frames until done() holds.
    template <class F>
    bool until(F done, int timeoutMs = 8000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            cmd("step 0.05");
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    bool tap(const std::string& selector) { return ok(cmd("tap " + selector)); }
    // Taps the box and types into it.
    bool type(const std::string& boxSelector, const std::string& text) {
        return tap(boxSelector) && ok(cmd("type " + text));
    }
    // A member of the settings store, as text.
    std::string setting(const char* key) {
        rapidjson::Document d;
        d.Parse(cmd("settings").c_str());
        if (!d.IsObject()) return {};
        const rapidjson::Value* v = d.HasMember("settings") ? &d["settings"] : &d;
        if (!v->IsObject() || !v->HasMember(key)) return {};
        const auto& m = (*v)[key];
        if (m.IsString()) return m.GetString();
        if (m.IsNumber()) return std::to_string(m.GetDouble());
        if (m.IsBool()) return m.GetBool() ? "true" : "false";
        return {};
    }
    std::string log() const { return testing_support::readFile(logFile_); }
    void quit() {
        cmd("quit");
        child_->stop();
    }

  private:
    std::string logFile_;
    std::unique_ptr<Child> child_;
};

}  // namespace e2e
