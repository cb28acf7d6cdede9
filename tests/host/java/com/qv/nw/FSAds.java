package com.qv.nw;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The test host: every host method the game calls, each recording its call with its
 * arguments and answering what the test set with {@link #answer}. Records are ASCII text,
 * name(arg,arg), with strings quoted and every character outside printable ASCII written as
 * a UTF-16 escape, so a test sees exactly which UTF-16 units arrived.
 */
public final class FSAds {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> answers = new HashMap<>();
    private static final Map<String, ArrayDeque<String>> answersInTurn = new HashMap<>();
    private static Thread lastCaller;

    private FSAds() {}

    // ---- the test's controls ---------------------------------------------------------

    public static synchronized void reset() {
        calls.clear();
        answers.clear();
        answersInTurn.clear();
        lastCaller = null;
    }

    /** The next answers of a method: "<null>" answers null, "<throw>" throws. */
    public static synchronized void answer(String method, String value) {
        answers.put(method, value);
        answersInTurn.remove(method);
    }

    /** Answers of a method in turn, comma separated; the last one repeats. */
    public static synchronized void answerInTurn(String method, String values) {
        ArrayDeque<String> turns = new ArrayDeque<>();
        for (String v : values.split(",")) {
            if (!v.isEmpty()) turns.add(v.trim());
        }
        answers.remove(method);
        answersInTurn.put(method, turns);
    }

    /** The calls since the last take, one record a line. */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static synchronized long lastCallerId() {
        return lastCaller == null ? -1 : lastCaller.getId();
    }

    public static synchronized boolean lastCallerAlive() {
        return lastCaller != null && lastCaller.isAlive();
    }

    /** The names of the native methods (the game's entry points), sorted, comma separated. */
    public static String nativeMethods() {
        List<String> names = new ArrayList<>();
        for (java.lang.reflect.Method m : FSAds.class.getDeclaredMethods()) {
            if (java.lang.reflect.Modifier.isNative(m.getModifiers())) names.add(m.getName());
        }
        java.util.Collections.sort(names);
        return String.join(",", names);
    }

    public static long currentThreadId() {
        return Thread.currentThread().getId();
    }

    private static synchronized String record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(',');
            Object a = args[i];
            if (a instanceof String) quote(line, (String) a);
            else line.append(a == null ? "null" : a.toString());
        }
        calls.add(line.append(')').toString());
        lastCaller = Thread.currentThread();
        ArrayDeque<String> turns = answersInTurn.get(method);
        String value = turns == null ? answers.get(method)
                : turns.size() > 1 ? turns.poll() : turns.peek();
        if ("<throw>".equals(value)) throw new IllegalStateException("test host: " + method + " throws");
        return value;
    }

    private static void quote(StringBuilder out, String s) {
        out.append('"');
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            if (c == '"' || c == '\\') out.append('\\').append(c);
            else if (c >= 0x20 && c < 0x7f) out.append(c);
            else out.append(String.format("\\u%04x", (int) c));
        }
        out.append('"');
    }

    private static int intAnswer(String value) {
        return value == null ? 0 : Integer.parseInt(value);
    }

    private static String textAnswer(String value) {
        return "<null>".equals(value) ? null : value == null ? "" : value;
    }

    // ---- the host methods ------------------------------------------------------------

    public static int isAppOpenAdEnabled() {
        return intAnswer(record("isAppOpenAdEnabled"));
    }

    public static int isAppOpenAd() {
        return intAnswer(record("isAppOpenAd"));
    }

    public static void showFSAds(int kind) {
        record("showFSAds", kind);
    }

    public static void showAds(int visible) {
        record("showAds", visible);
    }

    public static void showPauseAds() {
        record("showPauseAds");
    }

    public static boolean isVideoAd() {
        return "true".equals(record("isVideoAd"));
    }

    public static void showVideoAd(int reward) {
        record("showVideoAd", reward);
    }

    public static void showInAppPurchase(int market, int count) {
        record("showInAppPurchase", market, count);
    }

    public static void GetProductDetails() {
        record("GetProductDetails");
    }

    public static void scheduledNotification1(int hours, int minutes) {
        record("scheduledNotification1", hours, minutes);
    }

    public static String QueryConsent() {
        return textAnswer(record("QueryConsent"));
    }

    public static void showPrivacy() {
        record("showPrivacy");
    }

    public static String getFileDir() {
        return textAnswer(record("getFileDir"));
    }

    public static void showFB() {
        record("showFB");
    }

    public static void setScreenOrientation(int orientation) {
        record("setScreenOrientation", orientation);
    }

    public static void showAppSharing(String title, String text, int code) {
        record("showAppSharing", title, text, code);
    }

    public static void showAppRating(String title, String packageId, int market) {
        record("showAppRating", title, packageId, market);
    }

    public static void showAppDownload(String storeId, int market) {
        record("showAppDownload", storeId, market);
    }

    public static void showCrossAd(int slot, int market) {
        record("showCrossAd", slot, market);
    }

    public static String Encrypt(String text, String modulus, String exponent) {
        return textAnswer(record("Encrypt", text, modulus, exponent));
    }

    public static String Decrypt(String text, String modulus, String exponent) {
        return textAnswer(record("Decrypt", text, modulus, exponent));
    }

    public static void ExecuteRequest(String path, String body, String command) {
        record("ExecuteRequest", path, body, command);
    }

    public static void endSession() {
        record("endSession");
    }

    // ---- the game's entry points, called by the tests as the host would ---------------

    // The game's entry points: the desktop host's native declarations, put here by the build.

    /** An entry point called from Java code, as a host does. */
    public static void rankUpdateFromJava(String rank) {
        ApiRankUpdate(rank);
    }
}
