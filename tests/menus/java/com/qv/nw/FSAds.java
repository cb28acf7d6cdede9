package com.qv.nw;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;

/**
 * The host of the launch and menu tests: answers the launch's questions as the test sets
 * them and records every host call as name(arg,arg) for the test to take.
 */
public final class FSAds {
    private static final List<String> calls = new ArrayList<>();
    private static final ArrayDeque<Integer> adStates = new ArrayDeque<>();
    private static int appOpenEnabled;
    private static String consent = "0";
    private static String fileDir = "";

    private FSAds() {}

    /**
     * The answers from now on: app-open adverts on or off, the isAppOpenAd answers in turn
     * (comma separated; the last one repeats), the consent text and the files folder.
     */
    public static synchronized void setAnswers(int enabled, String states, String consentText,
            String files) {
        appOpenEnabled = enabled;
        adStates.clear();
        for (String s : states.split(",")) {
            if (!s.isEmpty()) adStates.add(Integer.parseInt(s.trim()));
        }
        consent = consentText;
        fileDir = files;
        calls.clear();
    }

    /** The calls since the last take, one a line. */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    private static synchronized void record(String call) {
        calls.add(call);
    }

    public static synchronized int isAppOpenAdEnabled() {
        record("isAppOpenAdEnabled()");
        return appOpenEnabled;
    }

    public static synchronized int isAppOpenAd() {
        record("isAppOpenAd()");
        if (adStates.isEmpty()) return 0;
        return adStates.size() > 1 ? adStates.poll() : adStates.peek();
    }

    public static synchronized String QueryConsent() {
        record("QueryConsent()");
        return consent;
    }

    public static synchronized String getFileDir() {
        record("getFileDir()");
        return fileDir;
    }

    public static void showFSAds(int kind) {
        record("showFSAds(" + kind + ")");
    }

    public static void showAds(int visible) {
        record("showAds(" + visible + ")");
    }

    public static void showPauseAds() {
        record("showPauseAds()");
    }

    public static void showFB() {
        record("showFB()");
    }

    public static void showCrossAd(int slot, int market) {
        record("showCrossAd(" + slot + "," + market + ")");
    }

    public static void showAppDownload(String storeId, int market) {
        record("showAppDownload(" + storeId + "," + market + ")");
    }
}
