package com.qv.nw;

import java.io.IOException;
import java.net.URI;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.nio.charset.StandardCharsets;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.GeneralSecurityException;
import java.security.SecureRandom;
import java.time.Duration;
import java.util.Arrays;
import java.util.Base64;
import java.util.List;
import java.util.concurrent.CompletionException;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.crypto.Cipher;
import javax.crypto.Mac;
import javax.crypto.spec.GCMParameterSpec;
import javax.crypto.spec.SecretKeySpec;

/**
 * The desktop host of the game: the class the game calls over JNI, and the caller of the
 * game's native entry points. There are no adverts and no consent dialog on the desktop;
 * purchases and video rewards come from a local demo store that grants at once; web requests
 * go over HTTP to the service address.
 *
 * <p>Threads: the game calls the host methods on its main thread. Answers (a purchase, an
 * HTTP reply) are queued, from whatever thread produces them, and the program's frame hook
 * runs {@link #drainAnswers()} on the main thread, which is the only place entry points are
 * called from.
 */
public final class FSAds {
    /** System property and environment variable naming the web service's base address. */
    static final String SERVICE_PROPERTY = "zendrel.service.url";
    static final String SERVICE_VARIABLE = "ZENDREL_SERVICE_URL";
    static final String DEFAULT_SERVICE = "http://127.0.0.1:8080";
    /** Where the privacy policy is on the web service. */
    static final String PRIVACY_PATH = "/privacy.html";

    private static final ConcurrentLinkedQueue<Runnable> answers = new ConcurrentLinkedQueue<>();
    private static volatile Thread mainThread;
    private static volatile Path dataDirectory = Path.of(".");
    private static volatile URI serviceBase;
    private static volatile String serviceProblem;

    private FSAds() {}

    // ---- the program's side ----------------------------------------------------------

    /**
     * Called once by the program after the entry points are bound, on the thread that started
     * the JVM (lines it logs wait for the first drain); then {@link #bindMainThread()}.
     */
    public static void start(String dataDir) {
        dataDirectory = Path.of(dataDir);
        String base = System.getProperty(SERVICE_PROPERTY);
        if (base == null || base.isEmpty()) base = System.getenv(SERVICE_VARIABLE);
        if (base == null || base.isEmpty()) base = DEFAULT_SERVICE;
        configureService(base);
        if (serviceProblem == null) log("web service at %s", serviceBase);
        else log("web service address unusable: %s", serviceProblem);
        Session.load();
        // No HTTP client yet: the first request makes it, on the host's HTTP thread. Made here,
        // its TLS set-up ran beside the game's first frame and slowed it by tens of ms.
    }

    /** Called by the program on its main thread, the one that calls the host methods. */
    public static void bindMainThread() {
        mainThread = Thread.currentThread();
    }

    /** Runs the answers queued before this call; main thread only. */
    public static void drainAnswers() {
        // Answers queued while draining wait for the next frame.
        for (int n = answers.size(); n > 0; --n) {
            Runnable answer = answers.poll();
            if (answer == null) break;
            try {
                answer.run();
            } catch (RuntimeException e) {
                System.err.println("FSAds: an answer failed: " + e);
            }
        }
    }

    /** Whether an answer waits to be drained (for the build's training run). */
    static boolean answered() {
        return !answers.isEmpty();
    }

    /** The program's log: a platform log line on the main thread, later from other threads. */
    private static native void hostLog(String line);

    private static void log(String format, Object... args) {
        String line = fill(format, args);
        if (Thread.currentThread() == mainThread) writeLog(line);
        else answers.add(new LogLine(line));
    }

    /**
     * A line logged off the main thread, written at the next drain. A class, not a lambda: the
     * host's start logs one, and the first lambda would spin up method handles (about 4 ms)
     * while the game waits for the host.
     */
    private static final class LogLine implements Runnable {
        private final String line;

        LogLine(String line) {
            this.line = line;
        }

        @Override
        public void run() {
            writeLog(line);
        }
    }

    /**
     * The format with each %s or %d replaced by the next argument. The log's formats need no
     * more, and java.util.Formatter's first use costs the start about 10 ms.
     */
    static String fill(String format, Object... args) {
        StringBuilder out = new StringBuilder(format.length() + 32);
        int next = 0;
        for (int i = 0; i < format.length(); ++i) {
            char c = format.charAt(i);
            if (c == '%' && i + 1 < format.length()) {
                char kind = format.charAt(i + 1);
                if ((kind == 's' || kind == 'd') && next < args.length) {
                    out.append(args[next++]);
                    ++i;
                    continue;
                }
                if (kind == '%') {
                    out.append('%');
                    ++i;
                    continue;
                }
            }
            out.append(c);
        }
        return out.toString();
    }

    private static void writeLog(String line) {
        try {
            hostLog(line);
        } catch (UnsatisfiedLinkError e) {
            System.err.println("FSAds: " + line);
        }
    }

    // ---- adverts and consent: none on the desktop -------------------------------------

    public static int isAppOpenAdEnabled() {
        return 0;
    }

    public static int isAppOpenAd() {
        return 0;
    }

    public static void showFSAds(int kind) {
        if (kind == 2) {
            // The app-open advert closes at once, so the loading screen goes on to the menu.
            log("showFSAds(2): no app-open advert on the desktop");
            answers.add(() -> ApiLaunchMenuScreen(""));
        } else {
            log("showFSAds(%d): no full-screen advert on the desktop", kind);
        }
    }

    public static void showAds(int visible) {
        log("showAds(%d): no banner advert on the desktop", visible);
    }

    public static void showPauseAds() {
        log("showPauseAds: no exit advert on the desktop");
    }

    public static String QueryConsent() {
        return "0";
    }

    public static void showCrossAd(int slot, int market) {
        log("showCrossAd: would open the store page of cross-promotion slot %d (market %d)",
                slot, market);
    }

    // ---- the demo store: everything is granted at once --------------------------------

    public static boolean isVideoAd() {
        return true;
    }

    public static void showVideoAd(int reward) {
        log("demo store: a video advert earns %d side games", reward);
        String earned = Integer.toString(reward);
        answers.add(() -> ApiInAppAdResponse(earned));
    }

    public static void showInAppPurchase(int market, int count) {
        log("demo store: %d side games bought (market %d)", count, market);
        String bought = Integer.toString(count);
        answers.add(() -> ApiInAppResponse(bought));
    }

    public static void GetProductDetails() {
        log("demo store: product details asked");
        answers.add(() -> ApiProductInfo("{\"product\":\"sidegames\",\"price\":\"free (demo store)\"}"));
    }

    // ---- the device, pages and sharing: logged, nothing opened ------------------------

    public static void scheduledNotification1(int hours, int minutes) {
        log("would remind the player of the daily bonus in %d h %d min", hours, minutes);
    }

    public static void showPrivacy() {
        URI base = serviceBase;
        String page = base != null ? base + PRIVACY_PATH : PRIVACY_PATH;
        Pages.open("the privacy policy", page);
    }

    public static String getFileDir() {
        Path files = dataDirectory.resolve("files").toAbsolutePath();
        try {
            Files.createDirectories(files);
        } catch (IOException e) {
            log("getFileDir: cannot create %s: %s", files, e.getMessage());
            return "";
        }
        return files.toString();
    }

    public static void showFB() {
        String page = Pages.setting(Pages.SOCIAL_PROPERTY, Pages.SOCIAL_VARIABLE);
        if (page == null) log("would open the game's social page (none is set)");
        else Pages.open("the game's social page", page);
    }

    public static void setScreenOrientation(int orientation) {
        log("setScreenOrientation(%d): the desktop window keeps its shape", orientation);
        // The window does not turn: the turn is over on the next frame, as a device's would be.
        answers.add(() -> ApiOrientationChanged());
    }

    // The screen has turned (the game posts "oriantationchanged").
    static native void ApiOrientationChanged();

    public static void showAppSharing(String title, String text, int code) {
        log("would share \"%s\": \"%s\" (code %d)", title, text, code);
    }

    public static void showAppRating(String title, String packageId, int market) {
        log("would ask to rate \"%s\" (%s, market %d)", title, packageId, market);
    }

    public static void showAppDownload(String storeId, int market) {
        String store = Pages.setting(Pages.STORE_PROPERTY, Pages.STORE_VARIABLE);
        if (store == null || !Pages.STORE_ID.matcher(storeId).matches()) {
            log("would open the store page of %s (market %d)", storeId, market);
            return;
        }
        Pages.open("the store page of " + storeId, store.replace("{id}", storeId));
    }

    /**
     * Pages in the desktop's browser: only http: and https: addresses, opened with xdg-open
     * (its argument a checked address, no shell) and only when the game runs in a window and
     * ZENDREL_NO_BROWSER is not set; headless, or under test, the host only logs the address.
     */
    static final class Pages {
        static final String WINDOW_PROPERTY = "zendrel.window";
        static final String NO_BROWSER_VARIABLE = "ZENDREL_NO_BROWSER";
        static final String SOCIAL_PROPERTY = "zendrel.social.url";
        static final String SOCIAL_VARIABLE = "ZENDREL_SOCIAL_URL";
        /** A store page address in which {id} stands for the game's store id. */
        static final String STORE_PROPERTY = "zendrel.store.url";
        static final String STORE_VARIABLE = "ZENDREL_STORE_URL";
        static final Pattern STORE_ID = Pattern.compile("[A-Za-z0-9._-]{1,200}");

        private Pages() {}

        static String setting(String property, String variable) {
            String value = System.getProperty(property);
            if (value == null || value.isEmpty()) value = System.getenv(variable);
            return value == null || value.isEmpty() ? null : value;
        }

        /** The address when it is an absolute http: or https: address with a host, else null. */
        static URI webAddress(String address) {
            try {
                URI uri = new URI(address);
                String scheme = uri.getScheme();
                boolean web = "http".equalsIgnoreCase(scheme) || "https".equalsIgnoreCase(scheme);
                return web && uri.getHost() != null ? uri : null;
            } catch (java.net.URISyntaxException e) {
                return null;
            }
        }

        static boolean browserAllowed() {
            String noBrowser = System.getenv(NO_BROWSER_VARIABLE);
            return Boolean.getBoolean(WINDOW_PROPERTY) && (noBrowser == null || noBrowser.isEmpty());
        }

        static void open(String what, String address) {
            URI uri = webAddress(address);
            if (uri == null) {
                log("%s: %s is not an http(s) address; nothing opened", what, address);
                return;
            }
            if (!browserAllowed()) {
                log("would open %s at %s", what, uri.toASCIIString());
                return;
            }
            try {
                new ProcessBuilder("xdg-open", uri.toASCIIString())
                        .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                        .redirectError(ProcessBuilder.Redirect.DISCARD)
                        .start();
                log("opened %s at %s in the desktop's browser", what, uri.toASCIIString());
            } catch (IOException e) {
                log("cannot open %s: xdg-open failed (%s); the address is %s", what,
                        e.getClass().getSimpleName(), uri.toASCIIString());
            }
        }
    }

    // ---- the account cipher ----------------------------------------------------------

    /**
     * Enciphers a field: AES-256-GCM under a key derived by HKDF-SHA256 from the two key texts,
     * a random 96-bit nonce, the result Base64 of nonce, cipher text and tag. Without a key
     * pair the answer is "" (nothing can be hidden without one). Texts are never logged.
     */
    public static String Encrypt(String text, String modulus, String exponent) {
        return FieldCipher.encrypt(text, modulus, exponent);
    }

    /** The plain text, or "" for a text that is not Base64, too short or fails authentication. */
    public static String Decrypt(String text, String modulus, String exponent) {
        return FieldCipher.decrypt(text, modulus, exponent);
    }

    /** The field cipher the web service speaks too. */
    static final class FieldCipher {
        private static final byte[] INFO = "zendrel field cipher v1".getBytes(StandardCharsets.US_ASCII);
        private static final int NONCE_BYTES = 12;
        private static final int TAG_BITS = 128;
        private static final SecureRandom random = new SecureRandom();

        private FieldCipher() {}

        static String encrypt(String text, String modulus, String exponent) {
            if (text == null) text = "";
            byte[] key = key(modulus, exponent);
            if (key == null) return "";
            try {
                byte[] nonce = new byte[NONCE_BYTES];
                random.nextBytes(nonce);
                Cipher c = Cipher.getInstance("AES/GCM/NoPadding");
                c.init(Cipher.ENCRYPT_MODE, new SecretKeySpec(key, "AES"), new GCMParameterSpec(TAG_BITS, nonce));
                byte[] sealed = c.doFinal(text.getBytes(StandardCharsets.UTF_8));
                byte[] out = new byte[nonce.length + sealed.length];
                System.arraycopy(nonce, 0, out, 0, nonce.length);
                System.arraycopy(sealed, 0, out, nonce.length, sealed.length);
                return Base64.getEncoder().encodeToString(out);
            } catch (GeneralSecurityException e) {
                return "";
            } finally {
                Arrays.fill(key, (byte) 0);
            }
        }

        static String decrypt(String text, String modulus, String exponent) {
            if (text == null || text.isEmpty()) return "";
            byte[] key = key(modulus, exponent);
            if (key == null) return "";
            try {
                byte[] in = Base64.getDecoder().decode(text);
                if (in.length < NONCE_BYTES + TAG_BITS / 8) return "";
                Cipher c = Cipher.getInstance("AES/GCM/NoPadding");
                c.init(Cipher.DECRYPT_MODE, new SecretKeySpec(key, "AES"),
                        new GCMParameterSpec(TAG_BITS, in, 0, NONCE_BYTES));
                byte[] plain = c.doFinal(in, NONCE_BYTES, in.length - NONCE_BYTES);
                return new String(plain, StandardCharsets.UTF_8);
            } catch (IllegalArgumentException | GeneralSecurityException e) {
                return "";
            } finally {
                Arrays.fill(key, (byte) 0);
            }
        }

        /** HKDF-SHA256 (RFC 5869) of the modulus text, salted with the exponent text; 32 bytes. */
        static byte[] key(String modulus, String exponent) {
            if (modulus == null || exponent == null || modulus.isEmpty() || exponent.isEmpty()) return null;
            try {
                Mac extract = Mac.getInstance("HmacSHA256");
                extract.init(new SecretKeySpec(exponent.getBytes(StandardCharsets.UTF_8), "HmacSHA256"));
                byte[] prk = extract.doFinal(modulus.getBytes(StandardCharsets.UTF_8));
                Mac expand = Mac.getInstance("HmacSHA256");
                expand.init(new SecretKeySpec(prk, "HmacSHA256"));
                expand.update(INFO);
                expand.update((byte) 1);
                byte[] okm = expand.doFinal();  // one block: exactly the 32 bytes wanted
                Arrays.fill(prk, (byte) 0);
                return okm;
            } catch (GeneralSecurityException e) {
                return null;
            }
        }
    }

    // ---- the session token -------------------------------------------------------------

    /**
     * The token of the last successful login, sent as a bearer token on every later request.
     * It is kept across runs in the file session-token of the data folder, readable by the user
     * only, together with the service address it belongs to: a token is never sent to another
     * service. It is never logged, and never handed to the game.
     */
    static final class Session {
        static final String FILE = "session-token";
        /** Compiled at the first login reply, on the HTTP thread, not at the host's start. */
        private static final class Reply {
            static final Pattern TOKEN = Pattern.compile(",?\\s*\"token\"\\s*:\\s*\"([A-Za-z0-9_\\-=+/.]*)\"\\s*,?");
            static final Pattern SUCCESS = Pattern.compile("\"status\"\\s*:\\s*\"success\"");
        }
        private static String token;

        private Session() {}

        static synchronized String token() {
            return token;
        }

        private static Path file() {
            return dataDirectory.resolve(FILE);
        }

        static synchronized void load() {
            token = null;
            try {
                List<String> lines = Files.readAllLines(file(), StandardCharsets.UTF_8);
                if (lines.size() >= 2 && serviceBase != null && lines.get(0).equals(serviceBase.toString())
                        && !lines.get(1).isEmpty()) {
                    token = lines.get(1);
                }
            } catch (IOException e) {
                // No token yet: the next login gives one.
            }
        }

        static synchronized void store(String newToken) {
            token = newToken;
            Path target = file();
            Path temp = target.resolveSibling(FILE + ".tmp");
            try {
                Files.deleteIfExists(temp);
                Files.createFile(temp, PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------")));
                Files.writeString(temp, serviceBase + "\n" + newToken + "\n", StandardCharsets.UTF_8);
                try {
                    Files.move(temp, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
                } catch (AtomicMoveNotSupportedException e) {
                    Files.move(temp, target, StandardCopyOption.REPLACE_EXISTING);
                }
            } catch (IOException | UnsupportedOperationException e) {
                log("session: the token cannot be kept for the next run: %s", e.getClass().getSimpleName());
            }
        }

        static synchronized void forget() {
            token = null;
            try {
                Files.deleteIfExists(file());
            } catch (IOException e) {
                log("session: the kept token cannot be removed: %s", e.getClass().getSimpleName());
            }
        }

        /** Keeps the token of a login reply and returns the reply without it. */
        static String takeToken(String reply) {
            Matcher m = Reply.TOKEN.matcher(reply);
            if (!m.find()) return reply;
            if (Reply.SUCCESS.matcher(reply).find()) store(m.group(1));
            String match = m.group();
            // Keep one comma when the member sat between two others.
            String glue = match.startsWith(",") && match.endsWith(",") ? "," : "";
            return reply.substring(0, m.start()) + glue + reply.substring(m.end());
        }
    }

    // ---- web requests ----------------------------------------------------------------

    /**
     * Posts the body to the path on the service and queues the reply for the main thread. A
     * failed exchange is answered too, with a JSON body whose "status" is not "success", so
     * no screen waits for ever. Bodies may hold account fields: they are never logged.
     */
    public static void ExecuteRequest(String path, String body, String command) {
        URI target = serviceTarget(path);
        if (target == null) {
            String why = serviceProblem != null ? serviceProblem : "bad request path " + path;
            log("ExecuteRequest %s: %s", command, why);
            queueReply(command, failure(why));
            return;
        }
        log("ExecuteRequest %s %s", command, path);
        boolean login = "login".equals(command);
        String token = Session.token();
        client().send(new Http.Exchange<String>() {
            @Override
            HttpRequest request() {
                HttpRequest.Builder builder = HttpRequest.newBuilder(target)
                        .timeout(Duration.ofSeconds(30))
                        .header("Content-Type", "application/json; charset=utf-8")
                        .POST(HttpRequest.BodyPublishers.ofString(body, StandardCharsets.UTF_8));
                // A login sends the last token too: the service knows this client by it, so
                // guesses at the account from elsewhere do not hold the owner back.
                if (token != null) builder.header("Authorization", "Bearer " + token);
                return builder.build();
            }

            @Override
            HttpResponse.BodyHandler<String> handler() {
                return HttpResponse.BodyHandlers.ofString(StandardCharsets.UTF_8);
            }

            @Override
            void done(HttpResponse<String> response, Throwable error) {
                String problem = null;
                String reply = null;
                boolean sessionRefused = false;
                if (error != null) {
                    problem = "unable to connect: " + describe(error);
                } else {
                    int status = response.statusCode();
                    reply = response.body();
                    if (status == 401 && token != null) Session.forget();
                    sessionRefused = status == 401 && !login;
                    // A refusal of the service is its own JSON error; hand it on as it is.
                    boolean refusal = status / 100 == 4 && reply.startsWith("{");
                    if (status / 100 != 2 && !refusal) problem = "HTTP " + status;
                    else if (reply.isEmpty()) problem = "empty reply";
                    else if (status / 100 != 2) log("ExecuteRequest %s: HTTP %d", command, status);
                }
                if (problem != null) {
                    log("ExecuteRequest %s failed: %s", command, problem);
                    reply = failure(problem);
                } else if (login) {
                    reply = Session.takeToken(reply);
                }
                if (sessionRefused) reply = markSessionEnded(reply);
                queueReply(command, reply);
            }
        });
    }

    // ---- the end of a session ------------------------------------------------------------

    /** Where the service ends the session whose token comes with the request. */
    static final String LOGOUT_PATH = "/users.svc/Rest/logout1";

    /**
     * Marks a reply the service refused for its session (HTTP 401) with the member
     * "session":"ended" in front of the others, so the game can tell it from other failures and
     * shows the player logged out. The reply is a JSON object here (a failure() at worst).
     */
    static String markSessionEnded(String reply) {
        String body = reply.strip();
        if (!body.startsWith("{") || !body.endsWith("}")) body = failure("HTTP 401");
        String rest = body.substring(1).strip();
        return "{\"session\":\"ended\"" + (rest.equals("}") ? "" : ",") + rest;
    }

    /**
     * Logout: forgets the token at once and asks the service to end its session (a POST of an
     * empty object with the token in the Authorization header). No answer goes to the game: a
     * service that is away or does not know the call leaves the player logged out here all the
     * same, and its session ends by itself.
     */
    public static void endSession() {
        String token = Session.token();
        Session.forget();
        URI target = serviceTarget(LOGOUT_PATH);
        if (token == null || target == null) {
            log("endSession: no session to end on the service");
            return;
        }
        client().send(new Http.Exchange<Void>() {
            @Override
            HttpRequest request() {
                return HttpRequest.newBuilder(target)
                        .timeout(Duration.ofSeconds(30))
                        .header("Content-Type", "application/json; charset=utf-8")
                        .header("Authorization", "Bearer " + token)
                        .POST(HttpRequest.BodyPublishers.ofString("{}", StandardCharsets.UTF_8))
                        .build();
            }

            @Override
            HttpResponse.BodyHandler<Void> handler() {
                return HttpResponse.BodyHandlers.discarding();
            }

            @Override
            void done(HttpResponse<Void> response, Throwable error) {
                if (error != null) log("endSession: the service was not reached: %s", describe(error));
                else log("endSession: the service answered HTTP %d", response.statusCode());
            }
        });
    }

    private static void queueReply(String command, String reply) {
        answers.add(() -> ApiHTTPResponse(command, reply));
    }

    private static Http client() {
        return Http.CLIENT;
    }

    /**
     * The HTTP client, made on a host thread of its own at the first request: building one
     * sets up TLS and takes about half a second, which the game's first frame must not wait
     * for. Requests made meanwhile go out, in order, once it is there; each is built there
     * too. The game's thread only hands the exchange over: no lambda, future or body handler
     * is made there, as the first of each loads and links classes (about 15 ms) while the
     * game's first frame waits.
     */
    static final class Http {
        static final Http CLIENT = new Http();
        private final java.util.concurrent.ExecutorService thread =
                java.util.concurrent.Executors.newSingleThreadExecutor(new HttpThread());
        private HttpClient http;  // on the host's HTTP thread only

        private Http() {}

        private static final class HttpThread implements java.util.concurrent.ThreadFactory {
            @Override
            public Thread newThread(Runnable r) {
                Thread t = new Thread(r, "FSAds-http");
                t.setDaemon(true);
                return t;
            }
        }

        /**
         * One exchange, run on the HTTP thread: its request is built there, and done gets the
         * response or the failure. A request that cannot be built fails the exchange like a
         * refused connection.
         */
        abstract static class Exchange<T> implements Runnable {
            abstract HttpRequest request();

            abstract HttpResponse.BodyHandler<T> handler();

            abstract void done(HttpResponse<T> response, Throwable error);

            @Override
            public final void run() {
                java.util.concurrent.CompletableFuture<HttpResponse<T>> sent;
                try {
                    sent = CLIENT.made().sendAsync(request(), handler());
                } catch (RuntimeException e) {
                    done(null, e);
                    return;
                }
                sent.whenComplete(this::done);
            }
        }

        void send(Exchange<?> exchange) {
            thread.execute(exchange);
        }

        private HttpClient made() {
            if (http == null) {
                http = HttpClient.newBuilder()
                        .version(HttpClient.Version.HTTP_1_1)
                        .connectTimeout(Duration.ofSeconds(10))
                        .followRedirects(HttpClient.Redirect.NEVER)
                        .build();
            }
            return http;
        }
    }

    private static void configureService(String base) {
        serviceBase = null;
        serviceProblem = null;
        try {
            URI uri = new URI(base.endsWith("/") ? base.substring(0, base.length() - 1) : base);
            String scheme = uri.getScheme();
            if (!"http".equals(scheme) && !"https".equals(scheme) || uri.getHost() == null) {
                serviceProblem = "not an http(s) address: " + base;
                return;
            }
            serviceBase = uri;
        } catch (java.net.URISyntaxException e) {
            serviceProblem = "not an address: " + base;
        }
    }

    /** The path on the service, or null when it would leave the service's host. */
    private static URI serviceTarget(String path) {
        URI base = serviceBase;
        if (base == null || path == null || !path.startsWith("/")) return null;
        try {
            URI uri = new URI(base.toString() + path);
            boolean sameService = base.getScheme().equals(uri.getScheme())
                    && base.getRawAuthority().equals(uri.getRawAuthority());
            return sameService ? uri : null;
        } catch (java.net.URISyntaxException e) {
            return null;
        }
    }

    private static String describe(Throwable error) {
        Throwable cause = error instanceof CompletionException && error.getCause() != null
                ? error.getCause()
                : error;
        String message = cause.getMessage();
        return cause.getClass().getSimpleName() + (message != null ? ": " + message : "");
    }

    /** The host's own failure: the service was not reached or gave no JSON of its own. */
    private static String failure(String why) {
        return "{\"status\":\"error\",\"reached\":\"no\",\"error\":" + jsonString(why) + "}";
    }

    static String jsonString(String text) {
        StringBuilder out = new StringBuilder("\"");
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                default:
                    if (c < 0x20) out.append(String.format("\\u%04x", (int) c));
                    else out.append(c);
            }
        }
        return out.append('"').toString();
    }

    // ---- the game's entry points -----------------------------------------------------

    static native void ApiLaunchMenuScreen(String text);
    static native void ApiInAppAdResponse(String count);
    static native void ApiInAppResponse(String count);
    static native void ApiRankUpdate(String rank);
    static native void ApiProductInfo(String info);
    static native void ApiNetworkConnect(boolean connected);
    static native void ApiLoginResult(String uid, String pwd, String pid, boolean success);
    static native void ApiStartChallenge(String text);
    static native String ApiOnBackup();
    static native void ApiScoreRestore(String text);
    static native void ApiScoreUpdate(String text);
    static native void ApiCoinUpdate(String text);
    static native void ApiMiniGameDisabled(String text);
    static native void ApiHTTPResponse(String command, String data);
}
