"""Sound effects (16-bit PCM WAV) and the two music loops (MP3 through lame)."""

import os
import subprocess
import tempfile
import wave

import numpy as np

SR = 44100


def t_axis(dur):
    return np.arange(int(SR * dur), dtype=np.float64) / SR


def env_exp(n, tau, attack=0.002):
    t = np.arange(n) / SR
    a = np.minimum(1.0, t / attack) if attack else 1.0
    return a * np.exp(-t / tau)


def note_freq(name):
    names = {'C': 0, 'C#': 1, 'D': 2, 'D#': 3, 'E': 4, 'F': 5, 'F#': 6, 'G': 7, 'G#': 8, 'A': 9, 'A#': 10, 'B': 11}
    pitch, octave = name[:-1], int(name[-1])
    midi = 12 * (octave + 1) + names[pitch]
    return 440.0 * 2 ** ((midi - 69) / 12)


def lowpass(x, cutoff):
    """One-pole low-pass, vectorised through an FFT filter response."""
    n = len(x)
    bins = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1 / SR)
    bins /= np.sqrt(1 + (f / cutoff) ** 2)
    return np.fft.irfft(bins, n)


def highpass(x, cutoff):
    n = len(x)
    bins = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1 / SR)
    bins *= (f / cutoff) / np.sqrt(1 + (f / cutoff) ** 2)
    return np.fft.irfft(bins, n)


def bandpass(x, lo, hi):
    return highpass(lowpass(x, hi), lo)


def normalise(x, peak=0.89):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def fade_out(x, dur=0.01):
    n = min(len(x), int(SR * dur))
    x[-n:] *= np.linspace(1, 0, n)
    return x


def write_wav(path, x, channels=1):
    data = (np.clip(x, -1, 1) * 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())


def place(buf, sig, at):
    i = int(at * SR)
    end = min(len(buf), i + len(sig))
    buf[i:end] += sig[:end - i]


# ---- effects ---------------------------------------------------------------------


def hold():
    """A short bright tick, as a card is held."""
    t = t_axis(0.09)
    x = (np.sin(2 * np.pi * 1480 * t) * 0.7 + np.sin(2 * np.pi * 2960 * t) * 0.25) * env_exp(len(t), 0.018)
    click = np.random.default_rng(1).normal(0, 1, len(t)) * env_exp(len(t), 0.002, 0)
    x += highpass(click, 3000) * 0.25
    return fade_out(normalise(x, 0.8))


def menu_option():
    """A soft two-note pop for menu buttons."""
    out = np.zeros(int(SR * 0.16))
    for k, f in enumerate((880.0, 1318.5)):
        t = t_axis(0.1)
        tri = 2 / np.pi * np.arcsin(np.sin(2 * np.pi * f * t))
        place(out, tri * env_exp(len(t), 0.03, 0.003) * (0.8 if k else 1.0), k * 0.05)
    return fade_out(normalise(lowpass(out, 6000), 0.75))


def ping(f0, dur, tau, rng):
    t = t_axis(dur)
    ratios = [1.0, 2.76, 5.40, 8.93]
    x = sum(np.sin(2 * np.pi * f0 * r * t + rng.uniform(0, 6.28)) * (0.6 / (1 + i)) * np.exp(-t / (tau / (1 + i * 0.6)))
            for i, r in enumerate(ratios))
    return x * np.minimum(1, t / 0.0008)


def coinso2():
    """Coins pouring into a tray."""
    rng = np.random.default_rng(7)
    dur = 1.4
    out = np.zeros(int(SR * dur))
    at = 0.0
    gap = 0.09
    while at < 1.05:
        place(out, ping(rng.uniform(2300, 4200), 0.35, rng.uniform(0.08, 0.2), rng) * rng.uniform(0.5, 1.0), at)
        if rng.random() < 0.4:
            place(out, ping(rng.uniform(2600, 4600), 0.3, 0.08, rng) * 0.5, at + rng.uniform(0.005, 0.02))
        at += gap * rng.uniform(0.5, 1.3)
        gap *= 0.93
    noise = highpass(rng.normal(0, 1, len(out)), 5000) * 0.03 * np.exp(-t_axis(dur)[:len(out)] / 0.6)
    out += noise
    return fade_out(normalise(out, 0.85), 0.1)


def bonus_hole():
    """A rising arpeggio and a shimmering chord: something good happened."""
    dur = 1.3
    out = np.zeros(int(SR * dur))
    notes = ['C5', 'E5', 'G5', 'C6', 'E6', 'G6']
    for k, n in enumerate(notes):
        f = note_freq(n)
        t = t_axis(0.5)
        tone = sum(np.sin(2 * np.pi * f * h * t) / h for h in (1, 2, 3, 4)) * env_exp(len(t), 0.12, 0.004)
        place(out, tone * 0.5, k * 0.065)
    t = t_axis(0.9)
    chord = sum(np.sin(2 * np.pi * note_freq(n) * t) * (1 + 0.004 * np.sin(2 * np.pi * 6 * t)) for n in ('C6', 'E6', 'G6',
                                                                                                            'C7'))
    place(out, chord * env_exp(len(t), 0.3, 0.02) * 0.35, 0.4)
    rng = np.random.default_rng(3)
    for k in range(14):
        place(out, ping(rng.uniform(4000, 7000), 0.2, 0.05, rng) * 0.15, 0.4 + k * 0.05)
    return fade_out(normalise(out, 0.85), 0.08)


def cashreg():
    """Cash register: the lever, the drawer rattle and the bell."""
    rng = np.random.default_rng(11)
    dur = 1.1
    out = np.zeros(int(SR * dur))
    # lever clunk
    n = int(SR * 0.06)
    clunk = bandpass(rng.normal(0, 1, n), 200, 1800) * env_exp(n, 0.015, 0.001)
    place(out, clunk * 1.2, 0.0)
    # drawer rattle
    for k in range(7):
        n = int(SR * 0.02)
        place(out, bandpass(rng.normal(0, 1, n), 1500, 6000) * env_exp(n, 0.004, 0) * 0.5, 0.05 + k * 0.018)
    # bell
    t = t_axis(0.95)
    f0 = 2093.0
    bell = sum(np.sin(2 * np.pi * f0 * r * t) * a * np.exp(-t / d)
               for r, a, d in ((1.0, 0.7, 0.5), (2.01, 0.35, 0.3), (2.76, 0.3, 0.22), (5.4, 0.15, 0.1), (0.5, 0.2, 0.4)))
    place(out, bell * np.minimum(1, t / 0.001), 0.16)
    return fade_out(normalise(out, 0.88), 0.1)


EFFECTS = {
    'sfx/hold.wav': hold,
    'sfx/menu_option.wav': menu_option,
    'sfx/coinso2.wav': coinso2,
    'sfx/bonus_hole.wav': bonus_hole,
    'sfx/cashreg.wav': cashreg,
}


# ---- music ---------------------------------------------------------------------------

def epiano(f, dur, vel=1.0):
    t = t_axis(dur)
    x = (np.sin(2 * np.pi * f * t) + 0.35 * np.sin(2 * np.pi * 2 * f * t) * np.exp(-t / 0.25)
         + 0.12 * np.sin(2 * np.pi * 7.02 * f * t) * np.exp(-t / 0.04))
    tremolo = 1 + 0.08 * np.sin(2 * np.pi * 4.5 * t)
    return x * tremolo * env_exp(len(t), 0.9, 0.005) * vel


def vibes(f, dur, vel=1.0):
    t = t_axis(dur)
    x = np.sin(2 * np.pi * f * t) + 0.25 * np.sin(2 * np.pi * 4 * f * t) * np.exp(-t / 0.15)
    return x * (1 + 0.15 * np.sin(2 * np.pi * 5.5 * t)) * env_exp(len(t), 0.6, 0.003) * vel


def bass(f, dur, vel=1.0):
    t = t_axis(dur)
    x = np.sin(2 * np.pi * f * t) + 0.3 * np.sin(2 * np.pi * 2 * f * t) + 0.1 * np.sin(2 * np.pi * 3 * f * t)
    e = env_exp(len(t), 0.5, 0.006)
    e[-int(SR * 0.01):] *= np.linspace(1, 0, int(SR * 0.01))
    return x * e * vel


def pluck(f, dur, vel=1.0):
    t = t_axis(dur)
    saw = sum(np.sin(2 * np.pi * f * k * t) / k for k in range(1, 8))
    return saw * env_exp(len(t), 0.18, 0.003) * vel


def kick(vel=1.0):
    t = t_axis(0.25)
    f = 45 + 90 * np.exp(-t / 0.03)
    return np.sin(2 * np.pi * np.cumsum(f) / SR) * env_exp(len(t), 0.09, 0.001) * vel


def hat(rng, vel=1.0, tau=0.025):
    n = int(SR * 0.12)
    return highpass(rng.normal(0, 1, n), 7000) * env_exp(n, tau, 0.0005) * vel


def snare(rng, vel=1.0):
    n = int(SR * 0.25)
    t = np.arange(n) / SR
    body = np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.04)
    noise = bandpass(rng.normal(0, 1, n), 1200, 9000) * np.exp(-t / 0.09)
    return (body * 0.5 + noise) * vel


def reverb(x, seconds=1.4, mix=0.22, seed=5):
    rng = np.random.default_rng(seed)
    n = int(SR * seconds)
    ir = rng.normal(0, 1, n) * np.exp(-np.arange(n) / SR / (seconds / 5))
    ir = lowpass(ir, 5000)
    ir /= np.sqrt(np.sum(ir ** 2))
    size = len(x) + n
    wet = np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)[:len(x)]
    return x * (1 - mix) + wet * mix * 3


def render_loop(build, bars, bpm):
    """Render two passes of a loop with its effects and keep the second: the tail of the
    first pass runs into the start, so the loop joins without a click."""
    beat = 60.0 / bpm
    length = bars * 4 * beat
    n = int(SR * length)
    buf = np.zeros(2 * n + SR)
    for rep in range(2):
        build(buf, rep * length, beat)
    buf = reverb(buf)
    out = buf[n:2 * n]
    return normalise(out, 0.85)


def lounge(buf, t0, beat):
    """Relaxed lounge loop for the menus: Cmaj7 Am7 Dm7 G7 | Cmaj7 A7 Dm7-G7 C6."""
    rng = np.random.default_rng(21)
    chords = [['C4', 'E4', 'G4', 'B4'], ['A3', 'C4', 'E4', 'G4'], ['D4', 'F4', 'A4', 'C5'], ['G3', 'B3', 'D4', 'F4'],
              ['C4', 'E4', 'G4', 'B4'], ['A3', 'C#4', 'E4', 'G4'], ['D4', 'F4', 'A4', 'C5'], ['C4', 'E4', 'A4', 'D5']]
    roots = [['C2', 'E2', 'G2', 'B2'], ['A1', 'C2', 'E2', 'G2'], ['D2', 'F2', 'A2', 'C3'], ['G1', 'B1', 'D2', 'F2'],
             ['C2', 'E2', 'G2', 'B2'], ['A1', 'C#2', 'E2', 'G2'], ['D2', 'A2', 'G1', 'B1'], ['C2', 'G2', 'A2', 'E2']]
    melody = [('E5', 0, 1.5), ('G5', 1.5, 0.5), ('B5', 2, 2), ('A5', 4, 1), ('G5', 5, 1), ('E5', 6, 2),
              ('F5', 8, 1.5), ('E5', 9.5, 0.5), ('D5', 10, 1), ('C5', 11, 1), ('B4', 12, 1.5), ('D5', 13.5, 0.5),
              ('G5', 14, 2), ('E5', 16, 1.5), ('G5', 17.5, 0.5), ('B5', 18, 2), ('C#6', 20, 1), ('A5', 21, 1),
              ('G5', 22, 2), ('F5', 24, 1), ('A5', 25, 1), ('G5', 26, 1), ('F5', 27, 1), ('E5', 28, 3)]
    for bar in range(8):
        start = t0 + bar * 4 * beat
        for k, n in enumerate(chords[bar]):
            sig = epiano(note_freq(n), 4 * beat * 0.95, 0.16)
            place(buf, sig, start + k * 0.012)
            place(buf, epiano(note_freq(n), 1.4 * beat, 0.08), start + 2.5 * beat + k * 0.01)
        for k, n in enumerate(roots[bar]):
            place(buf, bass(note_freq(n), beat * 0.92, 0.5), start + k * beat)
        for k in range(8):
            swing = 0.62 if k % 2 else 0.0
            at = start + (k // 2 + swing * (k % 2)) * beat
            place(buf, hat(rng, 0.05 if k % 2 else 0.08, 0.02), at)
        for k in (1, 3):
            place(buf, snare(rng, 0.06), start + k * beat)
        for k in (0, 2.5):
            place(buf, kick(0.35), start + k * beat)
    for n, at, d in melody:
        place(buf, vibes(note_freq(n), d * beat + 0.3, 0.22), t0 + at * beat)


def casino(buf, t0, beat):
    """Upbeat loop for play: Am F C G with a plucked riff and a four-on-the-floor beat."""
    rng = np.random.default_rng(33)
    chords = [['A3', 'C4', 'E4'], ['F3', 'A3', 'C4'], ['C4', 'E4', 'G4'], ['G3', 'B3', 'D4']] * 2
    roots = ['A1', 'F1', 'C2', 'G1'] * 2
    riff = [0, 2, 4, 2, 1, 2, 4, 2]
    for bar in range(8):
        start = t0 + bar * 4 * beat
        ch = chords[bar]
        for k in range(8):
            at = start + k * beat / 2
            if k in (1, 3, 4, 6):
                for j, n in enumerate(ch):
                    place(buf, epiano(note_freq(n), beat * 0.4, 0.1), at + j * 0.004)
            root = note_freq(roots[bar]) * (2 if k % 2 else 1)
            place(buf, bass(root, beat * 0.45, 0.45), at)
            place(buf, hat(rng, 0.07 if k % 2 else 0.04, 0.02), at)
        for k in range(4):
            place(buf, kick(0.55), start + k * beat)
        for k in (1, 3):
            place(buf, snare(rng, 0.14), start + k * beat)
        arp = [ch[0], ch[1], ch[2], ch[1].replace('3', '4') if ch[1].endswith('3') else ch[1]]
        for k, idx in enumerate(riff):
            n = (arp + [ch[0][:-1] + str(int(ch[0][-1]) + 1)])[idx % 5]
            f = note_freq(n) * 2
            place(buf, pluck(f, beat * 0.5, 0.09), start + k * beat / 2 + (0.0 if bar % 2 == 0 else 0.0))
    hook = [('E5', 0, 1), ('D5', 1, 0.5), ('C5', 1.5, 0.5), ('A4', 2, 1), ('C5', 3, 1), ('A4', 4, 1), ('C5', 5, 0.5),
            ('F5', 5.5, 1.5), ('E5', 8, 1), ('G5', 9, 0.5), ('E5', 9.5, 0.5), ('C5', 10, 2), ('D5', 12, 1),
            ('B4', 13, 1), ('G4', 14, 2)]
    for rep in (0, 16):
        for n, at, d in hook:
            place(buf, vibes(note_freq(n), d * beat + 0.2, 0.2 if rep == 0 else 0.24), t0 + (rep + at) * beat)


MUSIC = {
    'sfx/bggame.mp3': (lounge, 8, 96),
    'sfx/gamescreen.mp3': (casino, 8, 118),
}


def make_effect(name, out_dir):
    path = os.path.join(out_dir, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_wav(path, EFFECTS[name]())


def make_music(name, out_dir, lame):
    build, bars, bpm = MUSIC[name]
    x = render_loop(build, bars, bpm)
    path = os.path.join(out_dir, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'loop.wav')
        write_wav(wav, x)
        subprocess.run([lame, '--quiet', '--noreplaygain', '-b', '112', '-m', 'm', wav, path], check=True)
