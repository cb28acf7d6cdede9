// The host layer of the desktop program: an embedded JVM running the desktop host
// (com.qv.nw.FSAds) beside the game. The host queues its answers from any thread; the frame
// hook drains them on the main thread, the only thread that calls the game's entry points.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/Host.h"

#include "desktop/Automation.h"
#include "desktop/Config.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/jni/JniSupport.h"
#include "game/host/hostEntryPoints.h"
#include "game/host/javaInvoke.h"

namespace desktop {

namespace {

constexpr const char* kNoHost = "no host is running (--no-host, or no Java runtime)";

void JNICALL hostLogNative(JNIEnv* env, jclass, jstring line) {
    eng::platformLog(eng::LogPriority::Debug, "FSAds", "%s",
                     eng::hostStringToUtf8(env, line).c_str());
}

// The next space-separated word of text from pos; empty at the end.
std::string nextWord(const std::string& text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end;
    return word;
}

// What the JVM's start needs, read on the main thread before the start's own thread begins.
struct StartSettings {
    bool window = false;
    std::string library;
    std::string classes;
    std::string dataDir;
};

class DesktopHost {
  public:
    // Runs on the start's own thread, which it leaves detached from the JVM; a host that cannot
    // run gives nullptr and the reason in why.
    static std::shared_ptr<DesktopHost> start(const StartSettings& settings, std::string& why);
    DesktopHost(jclass host, jmethodID drain) : host_(host), drain_(drain) {}
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Tells the host which thread calls it and drains its answers: the calling one.
    bool bindMainThread();
    void drainAnswers();
    Automation::Result callEntry(const std::string& rest);

  private:
    jclass host_;  // global reference
    jmethodID drain_;
};

// window: the game runs in a window, so the host may open pages in the desktop's browser.
std::shared_ptr<DesktopHost> DesktopHost::start(const StartSettings& settings, std::string& why) {
    auto noHost = [&](const std::string& reason) {
        why = reason;
        return nullptr;
    };
    const std::string& lib = settings.library;
    const std::string& classes = settings.classes;
    std::error_code ec;
    if (!std::filesystem::exists(lib, ec)) return noHost("no Java runtime at " + lib);
    if (!std::filesystem::exists(classes, ec)) return noHost("no desktop host at " + classes);

    eng::JavaVmOptions options;
    // -Xrs leaves SIGINT and SIGTERM to the program, which ends its loop cleanly on them.
    // The JVM's own warnings go to stderr: stdout carries the automation's answers.
    options.options = {"-Djava.class.path=" + classes, "-Xrs",
                       std::string("-Dzendrel.window=") + (settings.window ? "true" : "false"),
                       "-Xlog:disable", "-Xlog:all=warning:stderr"};
    // The build's archive of the host's classes, made from this jar, cuts the classes' loading
    // at the start; the JVM checks that it matches the jar and goes without it otherwise.
    const std::filesystem::path archive = std::filesystem::path(classes).replace_extension(".jsa");
    if (classes.ends_with(".jar") && std::filesystem::exists(archive, ec))
        options.options.push_back("-XX:SharedArchiveFile=" + archive.string());
    std::string error;
    JavaVM* vm = eng::createJavaVM(lib, options, error);
    if (!vm) return noHost(error);

    JNIEnv* env = nullptr;
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    auto fail = [&](const char* what) {
        eng::clearPendingException(env);
        vm->DestroyJavaVM();
        return noHost(what);
    };
    jclass local = env->FindClass(javaInvoke::kHostClass);
    if (eng::clearPendingException(env) || !local) return fail("the desktop host class is missing");
    auto host = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!registerHostEntryPoints(env, host)) return fail("the host lacks the game's entry points");
    JNINativeMethod logMethod{const_cast<char*>("hostLog"),
                              const_cast<char*>("(Ljava/lang/String;)V"),
                              reinterpret_cast<void*>(&hostLogNative)};
    if (env->RegisterNatives(host, &logMethod, 1) != JNI_OK || eng::clearPendingException(env))
        return fail("the host lacks hostLog");
    jmethodID startMethod = env->GetStaticMethodID(host, "start", "(Ljava/lang/String;)V");
    if (eng::clearPendingException(env) || !startMethod) return fail("the host lacks start");
    jmethodID drain = env->GetStaticMethodID(host, "drainAnswers", "()V");
    if (eng::clearPendingException(env) || !drain) return fail("the host lacks drainAnswers");

    auto session = std::make_shared<DesktopHost>(host, drain);
    // The data directory crosses as a host string, so any path survives unchanged.
    jstring dataDir = eng::newHostString(env, settings.dataDir);
    env->CallStaticVoidMethod(host, startMethod, dataDir);
    if (eng::clearPendingException(env)) why = "the desktop host failed to start";
    if (dataDir) env->DeleteLocalRef(dataDir);
    // The game's main thread attaches itself at its first host call.
    vm->DetachCurrentThread();
    eng::setJavaVM(vm);
    return session;
}

// Logs why the host cannot run; the game then runs with every host call at its default.
void logNoHost(const std::string& why) {
    eng::log("host: %s; the game runs without the desktop host (host calls answer their defaults)",
             why.c_str());
}

DesktopHost::~DesktopHost() {
    eng::Director::shared().setFrameHook(nullptr);
    if (JNIEnv* env = eng::envForThread()) env->DeleteGlobalRef(host_);
    eng::setJavaVM(nullptr);
    // No DestroyJavaVM: it waits for every non-daemon host thread (an HTTP exchange still in
    // flight), so quitting could hang; the process ends right after and takes the JVM with it.
}

bool DesktopHost::bindMainThread() {
    JNIEnv* env = eng::envForThread();
    if (!env) return false;
    jmethodID bind = env->GetStaticMethodID(host_, "bindMainThread", "()V");
    if (eng::clearPendingException(env) || !bind) return false;
    env->CallStaticVoidMethod(host_, bind);
    return !eng::clearPendingException(env);
}

void DesktopHost::drainAnswers() {
    JNIEnv* env = eng::envForThread();
    if (!env) return;
    env->CallStaticVoidMethod(host_, drain_);
    if (eng::clearPendingException(env)) eng::log("host: an answer of the desktop host failed");
}

// "NAME ARG...": the last text argument takes the rest of the line, spaces and all.
Automation::Result DesktopHost::callEntry(const std::string& rest) {
    std::size_t pos = 0;
    std::string name = nextWord(rest, pos);
    const HostEntryPoint* entry = nullptr;
    std::string known;
    for (const HostEntryPoint& e : hostEntryPoints()) {
        if (name == e.name) entry = &e;
        known += (known.empty() ? "" : ", ") + std::string(e.name);
    }
    if (name.empty())
        return Automation::Result::failure("usage: host ENTRY ARG... (" + known + ")");
    if (!entry) return Automation::Result::failure("unknown entry point " + name);
    const std::span<const JniKind> params = entry->params;
    // Every argument must be given, and no more: a last text takes the rest of the line.
    std::size_t words = 0;
    for (std::size_t at = pos; !nextWord(rest, at).empty();) ++words;
    bool textLast = !params.empty() && params.back() == JniKind::Text;
    if (textLast ? words < params.size() : words != params.size())
        return Automation::Result::failure(name + " takes " + std::to_string(params.size()) +
                                           " argument" + (params.size() == 1 ? "" : "s") +
                                           ", not " + std::to_string(words));

    JNIEnv* env = eng::envForThread();
    if (!env) return Automation::Result::failure(kNoHost);
    std::vector<jvalue> values(params.size());
    std::vector<jstring> strings;
    auto release = [&] {
        for (jstring s : strings) env->DeleteLocalRef(s);
    };
    for (std::size_t i = 0; i < params.size(); ++i) {
        bool last = i + 1 == params.size();
        std::string word;
        if (last && params[i] == JniKind::Text) {
            while (pos < rest.size() && rest[pos] == ' ') ++pos;
            word = rest.substr(pos);
        } else {
            word = nextWord(rest, pos);
        }
        if (params[i] == JniKind::Text) {
            jstring s = eng::newHostString(env, word);
            if (!s) {
                release();
                return Automation::Result::failure("out of host memory");
            }
            strings.push_back(s);
            values[i].l = s;
        } else if (params[i] == JniKind::Flag) {
            if (word != "0" && word != "1" && word != "true" && word != "false") {
                release();
                return Automation::Result::failure(name + ": argument " + std::to_string(i + 1) +
                                                   " must be 1, 0, true or false");
            }
            values[i].z = word == "1" || word == "true" ? JNI_TRUE : JNI_FALSE;
        } else {
            auto v = parseInt(word);
            if (!v) {
                release();
                return Automation::Result::failure(name + ": argument " + std::to_string(i + 1) +
                                                   " must be a whole number that fits 32 bits");
            }
            values[i].i = static_cast<jint>(*v);
        }
    }

    Fields fields;
    fields.text("entry", name);
    jmethodID method = env->GetStaticMethodID(host_, entry->name, entry->signature);
    if (eng::clearPendingException(env) || !method) {
        release();
        return Automation::Result::failure("the host does not declare " + name);
    }
    if (entry->result == JniKind::Text) {
        jobject r = env->CallStaticObjectMethodA(host_, method, values.data());
        if (!eng::clearPendingException(env)) {
            fields.text("result", eng::hostStringToUtf8(env, static_cast<jstring>(r)));
            if (r) env->DeleteLocalRef(r);
        }
    } else {
        env->CallStaticVoidMethodA(host_, method, values.data());
        eng::clearPendingException(env);
    }
    release();
    return Automation::Result::success(fields);
}

}  // namespace

// The JVM's start on a thread of its own; the result waits for the main thread's join.
struct HostLaunch::Start {
    std::thread thread;
    std::shared_ptr<DesktopHost> host;
    std::string classes;
    std::string why;
    std::atomic<bool> done{false};

    void join() {
        if (thread.joinable()) thread.join();
    }
    ~Start() { join(); }
};

HostLaunch::HostLaunch(const Options& o) : noHost_(o.noHost) {
    if (noHost_) return;
    auto start = std::make_shared<Start>();
    // The build's JDK and host classes, or the installed ones, unless the environment points
    // elsewhere.
    StartSettings settings{!o.headless, jvmLibrary(), hostClassPath(), eng::dataDirectory()};
    start->classes = settings.classes;
    start->thread = std::thread([settings = std::move(settings), raw = start.get()] {
        raw->host = DesktopHost::start(settings, raw->why);
        raw->done.store(true, std::memory_order_release);
    });
    start_ = std::move(start);
}

HostLaunch::~HostLaunch() = default;
HostLaunch::HostLaunch(HostLaunch&&) noexcept = default;

bool HostLaunch::started() const {
    return !start_ || start_->done.load(std::memory_order_acquire);
}

HostSession startHost(HostLaunch launch, Automation& automation) {
    std::shared_ptr<DesktopHost> host;
    if (launch.noHost_) {
        eng::log("host: --no-host: host calls answer their defaults");
    } else if (launch.start_) {
        launch.start_->join();
        host = launch.start_->host;
        if (!host) {
            logNoHost(launch.start_->why);
        } else {
            if (!launch.start_->why.empty()) eng::log("host: %s", launch.start_->why.c_str());
            if (host->bindMainThread()) {
                eng::log("host: desktop host running (%s)", launch.start_->classes.c_str());
            } else {
                host = nullptr;
                logNoHost("the host lacks bindMainThread");
            }
        }
    }

    std::weak_ptr<DesktopHost> weak = host;
    automation.addCommand("host", [weak](const Args& args) {
        auto running = weak.lock();
        if (!running) return Automation::Result::failure(kNoHost);
        return running->callEntry(args.rest);
    });
    if (!host) return {};
    eng::Director::shared().setFrameHook([weak] {
        if (auto running = weak.lock()) running->drainAnswers();
    });
    return HostSession{host};
}

HostSession startHost(const Options& o, Automation& automation) {
    return startHost(HostLaunch(o), automation);
}

}  // namespace desktop
