package com.qv.nw;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;

/**
 * Runs the desktop host's field cipher for the tests, one request a line: "E", "D", then the
 * text, the modulus and the exponent, tab-separated; answers the result on one line.
 */
public final class CipherProbe {
    private CipherProbe() {}

    public static void main(String[] args) throws IOException {
        BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        for (String line; (line = in.readLine()) != null;) {
            String[] p = line.split("\t", -1);
            if (p.length != 4) {
                System.out.println("?");
            } else if (p[0].equals("E")) {
                System.out.println(FSAds.Encrypt(p[1], p[2], p[3]));
            } else {
                System.out.println(FSAds.Decrypt(p[1], p[2], p[3]));
            }
            System.out.flush();
        }
    }
}
