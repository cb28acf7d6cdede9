package com.qv.nw;

/** A host class that lacks every method the game calls; two have the name but another shape. */
public final class FSAds {
    private FSAds() {}

    public static boolean isAppOpenAd() {
        return true;
    }

    public static void showFSAds(String kind) {}
}
