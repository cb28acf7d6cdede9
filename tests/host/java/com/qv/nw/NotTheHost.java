package com.qv.nw;

/** A class without the game's entry points: binding them to it must fail. */
public final class NotTheHost {
    private NotTheHost() {}
}
