package com.qv.nw;

import java.util.ArrayList;
import java.util.List;

/**
 * The host of the options screen's tests: says whether a rewarded video is available, as the
 * test sets it, and records every host call as name(arg,arg) for the test to take.
 */
public final class FSAds {
    private static final List<String> calls = new ArrayList<>();
    private static boolean video = true;

    private FSAds() {}

    /** Whether a rewarded video is available from now on; clears the recorded calls. */
    public static synchronized void setVideo(boolean available) {
        video = available;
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

    public static synchronized boolean isVideoAd() {
        record("isVideoAd()");
        return video;
    }

    public static void showVideoAd(int reward) {
        record("showVideoAd(" + reward + ")");
    }

    public static void showInAppPurchase(int market, int count) {
        record("showInAppPurchase(" + market + "," + count + ")");
    }

    public static void GetProductDetails() {
        record("GetProductDetails()");
    }

    public static void scheduledNotification1(int hours, int minutes) {
        record("scheduledNotification1(" + hours + "," + minutes + ")");
    }

    public static void showPrivacy() {
        record("showPrivacy()");
    }

    public static void setScreenOrientation(int orientation) {
        record("setScreenOrientation(" + orientation + ")");
    }

    public static void showAppSharing(String title, String text, int code) {
        record("showAppSharing(" + title + "," + text + "," + code + ")");
    }

    public static void showFSAds(int kind) {
        record("showFSAds(" + kind + ")");
    }

    public static void showAds(int visible) {
        record("showAds(" + visible + ")");
    }

    public static void showAppRating(String title, String packageId, int market) {
        record("showAppRating(" + title + "," + packageId + "," + market + ")");
    }

    public static void ExecuteRequest(String path, String body, String command) {
        record("ExecuteRequest(" + path + "," + body + "," + command + ")");
    }
}
