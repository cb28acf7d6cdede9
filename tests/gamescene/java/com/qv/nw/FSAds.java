package com.qv.nw;

import java.util.ArrayList;
import java.util.List;

/**
 * The host of the poker table's tests: the host methods the table calls, each recording its
 * call as name(arg,arg) for the test to take.
 */
public final class FSAds {
    private static final List<String> calls = new ArrayList<>();

    private FSAds() {}

    /** The calls since the last take, one a line. */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    private static synchronized void record(String call) {
        calls.add(call);
    }

    public static void showAds(int visible) {
        record("showAds(" + visible + ")");
    }

    public static void showFSAds(int kind) {
        record("showFSAds(" + kind + ")");
    }

    public static void showAppRating(String title, String packageId, int market) {
        record("showAppRating(" + title + "," + packageId + "," + market + ")");
    }

    public static void showAppSharing(String title, String text, int code) {
        record("showAppSharing(" + title + "," + text + "," + code + ")");
    }
}
