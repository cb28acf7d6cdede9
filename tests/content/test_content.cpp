// Checks the generated content pack against content/manifest.txt: every file the game names is
// there, where the game's file search finds it, in the format its name says, at its listed size.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Texture.h"

namespace fs = std::filesystem;

namespace {

// The checks below are driven by the manifest: it is parsed once into a list of these entries, and
// the tests walk that list or look up single names in it. Pictures are read both by their header
// and as decoded pixels, sounds go through a mixer opened once for the suite, and font files are
// parsed here by hand. The helpers report a bad file as an empty or impossible value instead of
// failing, so the tests have to check for that first. A width of 0 marks an entry that is not a
// picture.
struct Entry {
    std::string name;    // as the game asks for it
    std::string folder;  // "gfx", "ads1" or "." (the pack root)
    int width = 0;
    int height = 0;
    fs::path path;
};

fs::path resDir() {
    return fs::path(eng::contentDirectory());
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test must come first: for a name shorter than the tail the unsigned subtraction
    // would wrap, and compare would throw on the position.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<Entry> readManifest() {
    std::vector<Entry> entries;
    std::ifstream in(ZENDREL_CONTENT_MANIFEST);
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#' find gives npos, and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        Entry e;
        std::string size;
        // Blank lines and pure comment lines end here, as does a name without a folder.
        if (!(words >> e.name >> e.folder)) continue;
        // The size is optional. 120x40 gives width 120 and height 40; text that is no number makes
        // stoi throw.
        if (words >> size) {
            const auto x = size.find('x');
            e.width = std::stoi(size.substr(0, x));
            e.height = std::stoi(size.substr(x + 1));
        }
        // Normalised, so that the folder "." leaves no trace and the path equals the one the
        // search test builds.
        e.path = (resDir() / e.folder / e.name).lexically_normal();
        entries.push_back(e);
    }
    return entries;
}

const std::vector<Entry>& manifest() {
    // Read at the first call and not changed afterwards, so the pointers that find hands out stay
    // valid for the whole run.
    static const std::vector<Entry> entries = readManifest();
    return entries;
}

// Null for a name that is not listed, so callers assert the result before they use it.
const Entry* find(const std::string& name) {
    for (const auto& e : manifest())
        if (e.name == name) return &e;
    return nullptr;
}

// A file that cannot be opened gives an empty string, which the size checks of the callers turn
// down.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t be32(const std::string& s, size_t i) {
    // TrueType files store the high byte first. Each char goes through uint8_t because char may be
    // signed: 0x80 would otherwise widen to 0xFFFFFF80. The caller makes sure that four bytes are
    // there from i on.
    return uint32_t(uint8_t(s[i])) << 24 | uint32_t(uint8_t(s[i + 1])) << 16 |
           uint32_t(uint8_t(s[i + 2])) << 8 | uint8_t(s[i + 3]);
}
uint32_t be16(const std::string& s, size_t i) {
    return uint32_t(uint8_t(s[i])) << 8 | uint8_t(s[i + 1]);
}

// The -1 can match no listed size, so a picture whose header cannot be read fails its comparison.
struct Size {
    int width = -1;
    int height = -1;
};

// The picture's size as the game's texture cache reads it from the file header.
Size headerSize(const fs::path& p) {
    eng::Size size;
    if (!eng::readImageSize(p.string(), size)) return {};
    return {int(size.width), int(size.height)};
}

// True for a PNG of 8-bit RGB or RGBA samples, the kinds the content generator writes.
bool isEightBitColourPng(const std::string& data) {
    if (data.size() < 26 || data.compare(1, 3, "PNG") != 0) return false;
    // A PNG starts with 8 signature bytes, then 4 of length, 4 of chunk type, 4 of width and 4 of
    // height. That puts the bit depth at byte 24 and the colour type at 25, hence the minimum of
    // 26 bytes above.
    const int depth = uint8_t(data[24]);
    const int colour = uint8_t(data[25]);
    // Colour type 2 is RGB and 6 is RGBA; a grey or palette picture is refused.
    return depth == 8 && (colour == 6 || colour == 2);
}

// An RGBA copy of a picture, decoded the way the game's texture loader reads it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Pixels lie row by row, four bytes each. Nothing is checked here, so x and y must lie inside
    // the picture, and an empty picture has no valid position.
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

Picture loadPicture(const fs::path& p) {
    Picture pic;
    SDL_Surface* raw = IMG_Load(p.c_str());
    // A file that does not load returns the empty picture with width 0, which is what callers test
    // for.
    if (!raw) return pic;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return pic;
    pic.width = s->w;
    pic.height = s->h;
    pic.rgba.resize(size_t(s->w) * s->h * 4);
    // Copied row by row, because a surface row may be padded and its pitch longer than width x 4.
    for (int y = 0; y < s->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch, size_t(s->w) * 4,
                    pic.rgba.begin() + size_t(y) * s->w * 4);
    SDL_FreeSurface(s);
    return pic;
}

Picture loadNamed(const std::string& name) {
    const Entry* e = find(name);
    return e ? loadPicture(e->path) : Picture{};
}

double saturation(const uint8_t* p) {
    const int hi = std::max({p[0], p[1], p[2]});
    const int lo = std::min({p[0], p[1], p[2]});
    // The spread of the channels over the brightest one: 200, 100, 100 gives 0.5 and any grey
    // gives 0. Black is handled apart to avoid dividing by zero.
    return hi == 0 ? 0.0 : double(hi - lo) / hi;
}

double meanSaturation(const Picture& pic) {
    double sum = 0, weight = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const uint8_t* p = pic.at(x, y);
            // Weighted by alpha, so the colour stored in a transparent pixel has no say: an opaque
            // pixel of 0.8 beside a fully transparent one still averages 0.8.
            sum += saturation(p) * p[3];
            weight += p[3];
        }
    return weight > 0 ? sum / weight : 0.0;
}

class ContentPack : public ::testing::Test {
  protected:
    // The mixer on SDL's dummy sound device: real decoding, no speaker needed.
    static void SetUpTestSuite() {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        // SDL chooses its sound driver when the audio subsystem starts, so this has to come before
        // the next statement.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The chain stops at the first step that fails and leaves mixerOpen false. The sound tests
        // assert the flag, while the picture and font tests run without it. Mix_Init returns the
        // formats it loaded, so success there is not 0 as for its neighbours.
        mixerOpen = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_Init(MIX_INIT_MP3) != 0 &&
                    Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    }
    static void TearDownTestSuite() {
        // Taken down in the reverse order: the device, the decoders, then the subsystem they stand
        // on.
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        IMG_Quit();
    }
    static inline bool mixerOpen = false;
};

TEST_F(ContentPack, ManifestListsEachFileOnceInAKnownFolder) {
    // An empty list would let the loops over the manifest pass without checking a thing, so a
    // manifest that cannot be read has to fail here.
    ASSERT_FALSE(manifest().empty()) << "cannot read " << ZENDREL_CONTENT_MANIFEST;
    std::set<std::string> names;
    for (const auto& e : manifest()) {
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " is listed twice";
        EXPECT_TRUE(e.folder == "gfx" || e.folder == "ads1" || e.folder == ".") << e.name;
        const bool picture = endsWith(e.name, ".png") || endsWith(e.name, ".jpg");
        // Holds in both directions: a picture without a size fails, and so does a sound or font
        // that has one.
        EXPECT_EQ(picture, e.width > 0 && e.height > 0)
            << e.name << ": pictures, and only they, have a size";
    }
    // the families the table builds names for
    for (int suit = 1; suit <= 4; ++suit)
        for (int rank = 2; rank <= 14; ++rank) {
            // Suit and rank are joined without a separator or padding: suit 1 with rank 10 is
            // c110.png. The suit has one digit, so no two of the 52 names coincide.
            const std::string face = eng::format("c%d%d.png", suit, rank);
            EXPECT_TRUE(names.count(face)) << face;
        }
    for (int back = 1; back <= 9; ++back)
        EXPECT_TRUE(names.count("cardback" + std::to_string(back) + ".png")) << back;
}

// The game resolves a name through the search paths "ads1", "gfx", "fonts" (after the host's files
// folder), then the pack root: each listed file must be the one that lookup reaches.
TEST_F(ContentPack, GameFindsEveryFileThroughItsSearchPaths) {
    const fs::path root = resDir();
    for (const auto& e : manifest()) {
        fs::path found;
        // The first folder that has the name wins. A file of the same name in ads1 would hide the
        // one in gfx, and the comparison below would report it.
        for (const char* dir : {"ads1", "gfx", "fonts"})
            if (fs::exists(root / dir / e.name)) {
                found = root / dir / e.name;
                break;
            }
        if (found.empty() && fs::exists(root / e.name)) found = root / e.name;
        ASSERT_FALSE(found.empty()) << e.name << " is not in the pack under " << root;
        EXPECT_EQ(found.lexically_normal(), e.path) << e.name << " resolves to another file";
    }
}

TEST_F(ContentPack, PicturesAreDecodableAtTheirListedSize) {
    for (const auto& e : manifest()) {
        if (e.width == 0) continue;
        if (endsWith(e.name, ".png")) {
            EXPECT_TRUE(isEightBitColourPng(readAll(e.path))) << e.name << ": not 8-bit RGB(A)";
        }
        const Size size = headerSize(e.path);
        EXPECT_EQ(size.width, e.width) << e.name;
        EXPECT_EQ(size.height, e.height) << e.name;
        // Decoded as well as measured: a damaged file can keep a good header and still have no
        // readable pixels.
        const Picture pic = loadPicture(e.path);
        EXPECT_EQ(pic.width, e.width) << e.name << " does not decode: " << IMG_GetError();
    }
}

// The effects as the sound player loads them: each file's own format from SDL's WAV reader, the
// samples the mixer plays from Mix_LoadWAV (the mixer runs at 16-bit samples).
TEST_F(ContentPack, EffectsAreShortAudiblePcmWaves) {
    ASSERT_TRUE(mixerOpen) << Mix_GetError();
    int frequency = 0, channelsOut = 0;
    Uint16 formatOut = 0;
    // Asks what the mixer really opened, which may differ from what was requested. The sums below
    // use this rate and channel count and rely on 16-bit samples.
    ASSERT_EQ(Mix_QuerySpec(&frequency, &formatOut, &channelsOut), 1);
    ASSERT_EQ(formatOut, AUDIO_S16SYS);
    int effects = 0;
    for (const auto& e : manifest()) {
        if (!endsWith(e.name, ".wav")) continue;
        ++effects;
        SCOPED_TRACE(e.name);
        SDL_AudioSpec audio{};
        Uint8* samples = nullptr;
        Uint32 length = 0;
        ASSERT_NE(SDL_LoadWAV(e.path.c_str(), &audio, &samples, &length), nullptr)
            << SDL_GetError();
        // Loaded for its format alone; the description in audio stays usable after the samples are
        // freed.
        SDL_FreeWAV(samples);
        ASSERT_EQ(audio.format, AUDIO_S16LSB) << "not 16-bit PCM";
        const int channels = audio.channels;
        const int rate = audio.freq;
        ASSERT_TRUE(channels == 1 || channels == 2);
        ASSERT_TRUE(rate >= 22050 && rate <= 48000) << rate;

        Mix_Chunk* chunk = Mix_LoadWAV(e.path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const auto* played = reinterpret_cast<const int16_t*>(chunk->abuf);
        const std::size_t count = chunk->alen / sizeof(int16_t);
        // The chunk has been converted to the mixer's format, so its length follows the device and
        // not the file. At 44100 Hz in stereo, 176400 bytes are 88200 samples, which is one
        // second.
        const double seconds = double(count) / (frequency * channelsOut);
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 3.0);
        int peak = 0;
        // Widened to int first, as the lowest sample, -32768, has no positive partner in 16 bits.
        for (std::size_t k = 0; k < count; ++k) peak = std::max(peak, std::abs(int(played[k])));
        // The sample pointer leads into the chunk, so it may go only after the peak is known.
        Mix_FreeChunk(chunk);
        // A quarter of full scale, 8191, must be exceeded by at least one sample.
        EXPECT_GT(peak, 32767 / 4) << "too quiet to hear";
    }
    // Catches an effect that drops out of the manifest, which the loop alone would not notice.
    // Change the number along with the list.
    EXPECT_EQ(effects, 5);
}

TEST_F(ContentPack, MusicTracksAreMp3Loops) {
    ASSERT_TRUE(mixerOpen) << Mix_GetError();
    for (const char* name : {"sfx/bggame.mp3", "sfx/gamescreen.mp3"}) {
        const Entry* e = find(name);
        ASSERT_NE(e, nullptr) << name;
        Mix_Music* music = Mix_LoadMUS(e->path.c_str());
        ASSERT_NE(music, nullptr) << name << ": " << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3) << name;
        // A negative duration, the mixer's sign for one it cannot tell, fails the lower bound
        // below.
        const double seconds = Mix_MusicDuration(music);
        Mix_FreeMusic(music);
        EXPECT_GT(seconds, 8.0) << name;
        EXPECT_LT(seconds, 90.0) << name;
    }
}

struct Glyph {
    int x, y, width, height, xoffset, yoffset, xadvance;
};

// What the tests need of a .fnt file. A declared count of -1 means that no chars line was found,
// and it can equal no number of glyphs.
struct BitmapFont {
    std::map<std::string, std::string> common;
    std::string page;
    int declared = -1;
    std::map<int, Glyph> glyphs;
};

// Takes the rest of a line whose tag has already been read and keeps its key=value words. Words
// are split at blanks, so a quoted value comes through whole only if it has no space in it.
std::map<std::string, std::string> fields(std::istringstream& line) {
    std::map<std::string, std::string> kv;
    std::string word;
    while (line >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos) continue;
        std::string value = word.substr(eq + 1);
        // Drops both quotes: "font.png" with its quotes is 10 characters, and the 8 between them
        // stay.
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        kv[word.substr(0, eq)] = value;
    }
    return kv;
}

BitmapFont readFont(const fs::path& p) {
    BitmapFont f;
    std::istringstream text(readAll(p));
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        auto kv = fields(words);
        if (tag == "common") f.common = kv;
        if (tag == "page") f.page = kv["file"];
        // The tags are compared whole, so chars, the count, is not mistaken for char, a single
        // glyph. A missing key reads as an empty string, on which stoi throws.
        if (tag == "chars") f.declared = std::stoi(kv["count"]);
        if (tag == "char")
            f.glyphs[std::stoi(kv["id"])] = {std::stoi(kv["x"]),       std::stoi(kv["y"]),
                                             std::stoi(kv["width"]),   std::stoi(kv["height"]),
                                             std::stoi(kv["xoffset"]), std::stoi(kv["yoffset"]),
                                             std::stoi(kv["xadvance"])};
    }
    return f;
}

// Both bitmap fonts carry every printable ASCII character (the game's texts use no others) at the
// size that 35 design units stand for: capitals about 25 units high on a 40-unit line.
TEST_F(ContentPack, BitmapFontsCoverTheGameTextsAtTheirDesignSize) {
    for (const char* name : {"fonts/font.fnt", "fonts/font1.fnt"}) {
        SCOPED_TRACE(name);
        const Entry* e = find(name);
        ASSERT_NE(e, nullptr);
        const BitmapFont f = readFont(e->path);
        ASSERT_FALSE(f.page.empty());
        // The page name is relative to the folder of the font file, not to the root of the pack.
        const Size page = headerSize(e->path.parent_path() / f.page);
        EXPECT_EQ(std::to_string(page.width), f.common.at("scaleW"));
        EXPECT_EQ(std::to_string(page.height), f.common.at("scaleH"));
        EXPECT_EQ(f.common.at("pages"), "1");
        // The glyphs are keyed by character code, so a code listed twice counts once and shows up
        // as a difference here.
        EXPECT_EQ(f.declared, int(f.glyphs.size()));
        const int lineHeight = std::stoi(f.common.at("lineHeight"));
        EXPECT_GE(lineHeight, 34);
        EXPECT_LE(lineHeight, 48);
        EXPECT_LE(std::stoi(f.common.at("base")), lineHeight);
        // Codes 32 to 126, which makes 95 characters; 127 is a control code.
        for (int c = 32; c < 127; ++c) {
            ASSERT_TRUE(f.glyphs.count(c)) << "missing '" << char(c) << "'";
            const Glyph& g = f.glyphs.at(c);
            EXPECT_GT(g.xadvance, 0) << char(c);
            EXPECT_LE(g.x + g.width, page.width) << char(c);
            EXPECT_LE(g.y + g.height, page.height) << char(c);
            // A space needs an advance but has no ink, so it may be an empty rectangle.
            if (c != ' ') {
                EXPECT_GT(g.width * g.height, 0) << char(c);
            }
        }
        const Glyph& cap = f.glyphs.at('H');
        // Three units on either side. A capital stored 31 high is really 25, and that is what the
        // bounds below judge.
        const int padding = 2 * 3;  // outline room around every glyph
        EXPECT_GE(cap.height - padding, 20);
        EXPECT_LE(cap.height - padding, 32);
    }
}

TEST_F(ContentPack, AdvertFontIsATrueTypeFile) {
    const Entry* e = find("fonts/advertregular.ttf");
    ASSERT_NE(e, nullptr);
    const std::string d = readAll(e->path);
    ASSERT_GE(d.size(), 12u);
    const uint32_t version = be32(d, 0);
    // A font with PostScript outlines starts with another tag and is turned down.
    EXPECT_TRUE(version == 0x00010000u || d.compare(0, 4, "true") == 0) << "not TrueType outlines";
    const uint32_t tables = be16(d, 4);
    std::set<std::string> tags;
    // The table directory follows the 12-byte header with 16 bytes per table, the first four being
    // its tag: table 0 is at 12, table 1 at 28. The second condition stops at the end of a file
    // cut short, whatever number it announces.
    for (uint32_t t = 0; t < tables && 12 + 16 * (t + 1) <= d.size(); ++t)
        tags.insert(d.substr(12 + 16 * t, 4));
    for (const char* tag : {"cmap", "glyf", "head", "hmtx", "name"})
        EXPECT_TRUE(tags.count(tag)) << tag;
}

// Where a face set draws its top-left index (rank and suit), in picture pixels.
struct FaceSet {
    const char* prefix;
    int left, top, right, bottom;
};
constexpr FaceSet kFaceSets[] = {
    {"", 4, 6, 34, 62},        // the full faces
    {"small/", 3, 3, 40, 74},  // the other hands' rows
};

std::string faceName(const FaceSet& set, int suit, int rank) {
    return set.prefix + eng::format("c%d%d.png", suit, rank);
}

bool redInk(const uint8_t* p) {
    return p[0] > 150 && p[1] < 90 && p[2] < 100;
}
bool darkInk(const uint8_t* p) {
    return p[0] < 70 && p[1] < 70 && p[2] < 80;
}

// Ink in a card's top-left index: red for Hearts (2) and Diamonds (4), near black for Clubs (1)
// and Spades (3), in every face set.
TEST_F(ContentPack, CardIndexesShowTheSuitColour) {
    for (const FaceSet& set : kFaceSets)
        for (int suit = 1; suit <= 4; ++suit)
            for (int rank = 2; rank <= 14; ++rank) {
                const std::string name = faceName(set, suit, rank);
                const Picture pic = loadNamed(name);
                ASSERT_GT(pic.width, 0) << name;
                int red = 0, dark = 0;
                for (int y = set.top; y < set.bottom; ++y)
                    for (int x = set.left; x < set.right; ++x) {
                        red += redInk(pic.at(x, y));
                        dark += darkInk(pic.at(x, y));
                    }
                const bool redSuit = suit == 2 || suit == 4;
                EXPECT_GT(redSuit ? red : dark, 80) << name;
                EXPECT_LT(redSuit ? dark : red, 10) << name;
            }
}

// The rows draw a small face as small as 64 units high; its rank, the first run of ink rows
// from the top (the corner suit stands apart under it), stands at least 27 units high there.
TEST_F(ContentPack, SmallFacesRanksStandReadableAtTheSmallestRow) {
    constexpr int kSmallestRow = 64, kReadable = 27;
    for (int suit = 1; suit <= 4; ++suit)
        for (int rank = 2; rank <= 14; ++rank) {
            const std::string name = faceName(kFaceSets[1], suit, rank);
            const Picture pic = loadNamed(name);
            ASSERT_GT(pic.height, 0) << name;
            auto inkRow = [&pic](int y) {
                for (int x = 0; x < pic.width; ++x) {
                    const uint8_t* p = pic.at(x, y);
                    if (p[3] > 200 && (redInk(p) || darkInk(p))) return true;
                }
                return false;
            };
            int first = 0;
            while (first < pic.height && !inkRow(first)) ++first;
            int end = first;
            while (end < pic.height && inkRow(end)) ++end;
            EXPECT_GE((end - first) * kSmallestRow, kReadable * pic.height)
                << name << ": the rank " << end - first << " of " << pic.height << " rows";
        }
}

TEST_F(ContentPack, EveryCardPictureIsDistinct) {
    std::map<std::string, std::string> seen;  // pixels → the first picture that had them
    std::vector<std::string> names = {"joker.png", "small/joker.png"};
    for (int n = 1; n <= 9; ++n) names.push_back(eng::format("cardback%d.png", n));
    for (const FaceSet& set : kFaceSets)
        for (int suit = 1; suit <= 4; ++suit)
            for (int rank = 2; rank <= 14; ++rank) names.push_back(faceName(set, suit, rank));
    for (const auto& name : names) {
        const std::vector<uint8_t> rgba = loadNamed(name).rgba;
        auto [it, fresh] = seen.emplace(std::string(rgba.begin(), rgba.end()), name);
        EXPECT_TRUE(fresh) << name << " looks exactly like " << it->second;
    }
}

// A pressed picture differs from the normal one; a disabled one is plainly greyer.
TEST_F(ContentPack, ButtonStatesLookDifferent) {
    // Each row is the normal, the pressed and the disabled picture. An empty name means that there
    // is no disabled one, and a repeated name that the pressed state shares the normal picture.
    const std::vector<std::vector<std::string>> sets = {
        {"cashout.png", "cashoutpress.png", "cashoutdisabled.png"},
        {"bet.png", "betpressed.png", "betdisabled.png"},
        {"betmax.png", "betmaxpressed.png", "betmaxdisabled.png"},
        {"deal.png", "dealpressed.png", "dealdisabled.png"},
        {"doublebet.png", "doublebetpressed.png", "doublebetdisabled.png"},
        {"unlock.png", "unlock.png", "unlockdisable.png"},
        {"lock.png", "lock.png", "lockdisable.png"},
        {"landscape/doublebet.png", "landscape/doublebetpressed.png",
         "landscape/doublebetdisabled.png"},
        {"bonus/wheel/new-spin-nor.png", "bonus/wheel/new-spin-focus.png",
         "bonus/wheel/new-spin-disable.png"},
        {"bonus/wheel/spinagain-nor.png", "bonus/wheel/spinagain-focus.png",
         "bonus/wheel/spinagain-disable.png"},
        {"play3.png", "playpress3.png", ""},
        {"playnew.png", "playnewselected.png", ""},
        {"buysidegame.png", "buysidegamefocus.png", ""},
        {"landscape/bdeal3.png", "landscape/bdeal2.png", ""},
        {"landscape/bhold3.png", "landscape/bhold2.png", ""},
        {"bonus/close-nor.png", "bonus/close-focus.png", ""},
        {"gui/chekbox.png", "gui/chekboxnonfocus.png", ""},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set[0]);
        const Picture normal = loadNamed(set[0]);
        ASSERT_GT(normal.width, 0);
        if (set[1] != set[0]) {
            EXPECT_NE(normal.rgba, loadNamed(set[1]).rgba);
        }
        if (!set[2].empty()) {
            const Picture disabled = loadNamed(set[2]);
            // With a normal mean of 0.5 the disabled picture has to stay below 0.3.
            EXPECT_LT(meanSaturation(disabled), 0.6 * meanSaturation(normal));
        }
    }
}

// After a clockwise turn of t x 22.5 degrees, segment t is under the pointer at 12 o'clock, so in
// the picture at rest segment t is centred t x 22.5 degrees anticlockwise from the top. Segments
// are told apart by colour: 0 (free spin) green, 8 (star) gold, the paying ones red, blue,
// purple in turn from segment 1 and again from segment 9.
TEST_F(ContentPack, WheelSegmentsRunInPayingOrder) {
    const Picture wheel = loadNamed("bonus/wheel/wheelfortune.png");
    ASSERT_GT(wheel.width, 0);
    EXPECT_EQ(wheel.at(0, 0)[3], 0) << "the wheel should be round";
    // The order of red, blue and purple matters: the expected colour is worked out by adding 0, 1
    // or 2 to kRed.
    enum Colour { kGreen, kGold, kRed, kBlue, kPurple, kOther };
    // The first match wins, so the order counts. A deep gold of 240, 120, 40 also meets the rule
    // for red and must be caught before it.
    auto classify = [](const uint8_t* p) {
        const int r = p[0], g = p[1], b = p[2];
        if (g > r + 40 && g > b + 40) return kGreen;
        if (r > 150 && g > 110 && b < 90) return kGold;
        if (r > g + 60 && r > b + 60) return kRed;
        if (b > r + 50 && b > g + 50) return kBlue;
        if (r > g + 40 && b > g + 40) return kPurple;
        return kOther;
    };
    // Samples are taken at 0.3 of the wheel's radius; for a picture 600 wide that is 90 pixels
    // from the centre.
    const double cx = wheel.width / 2.0, cy = wheel.height / 2.0, radius = wheel.width * 0.5 * 0.3;
    for (int t = 0; t < 16; ++t) {
        // Negative for anticlockwise. Segment 4 gives -90 degrees: the sine is -1, so the sample
        // lies straight left of the centre. The cosine is subtracted below because picture rows
        // count downwards.
        const double bearing = -t * 22.5 * std::numbers::pi / 180.0;
        const int x = int(cx + radius * std::sin(bearing));
        const int y = int(cy - radius * std::cos(bearing));
        // Colours repeat in threes and start again after the star: segment 5 gives (5 - 1) % 3 =
        // 1, blue, and segment 15 gives (15 - 9) % 3 = 0, red.
        Colour expected;
        if (t == 0)
            expected = kGreen;
        else if (t == 8)
            expected = kGold;
        else
            expected = Colour(kRed + (t < 8 ? t - 1 : t - 9) % 3);
        EXPECT_EQ(classify(wheel.at(x, y)), expected) << "segment " << t;
    }
}

}  // namespace
