package com.qv.nw;

import java.nio.file.Files;
import java.nio.file.Path;

/**
 * The build's training run for the host's class-data-sharing archive: it starts the host and
 * makes one request (to a closed port, so nothing is sent anywhere), so that the classes the
 * program's start and first request load are archived. Not used by the program itself.
 */
public final class HostTraining {
    private HostTraining() {}

    public static void main(String[] args) throws Exception {
        Path data = Files.createTempDirectory("zendrel-host-training");
        try {
            FSAds.start(data.toString());
            FSAds.bindMainThread();
            // The game's first calls; the files folder is there already on every later start.
            FSAds.getFileDir();
            FSAds.getFileDir();
            FSAds.isAppOpenAdEnabled();
            FSAds.QueryConsent();
            FSAds.ExecuteRequest("/Score.svc/Rest/devid", "{\"game\":\"zndrl\"}", "devkey");
            // The reply (a refused connection) arrives on the host's threads.
            for (int i = 0; i < 100 && !FSAds.answered(); ++i) Thread.sleep(20);
            FSAds.Encrypt("text", "modulus", "exponent");
        } finally {
            try (var files = Files.list(data)) {
                for (Path p : (Iterable<Path>) files::iterator) Files.deleteIfExists(p);
            }
            Files.deleteIfExists(data);
        }
        System.exit(0);
    }
}
