/*
 * Tests how audio clips are made: from WAV bytes in memory, from a WAV file and from float
 * samples. The inputs are built in the tests, so the expected 16-bit samples, frame counts and
 * lengths can be worked out by hand. Results are checked for success before their value is read.
 * Loading from a file takes the format and length first and leaves the samples until data() is
 * called, which two of the checks depend on.
 */
#include "engine/audio/AudioClip.h"

#include "tests/engine/audio/WavFile.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace audio_test;

TEST(AudioClip, ReadsPcm16AndFloatWavInMonoAndStereo) {
    struct Case {
        const char* label;
        WavFormat format;
        std::vector<std::uint8_t> samples;
        int channels;
        // A frame is one sample for each channel, so four stereo samples make two frames.
        std::size_t frames;
        std::vector<std::int16_t> expected;
    };
    // Float samples are scaled by 32767 and rounded: 0.5 gives 16383.5, stored as 16384, and -1
    // gives -32767, so -32768 comes only from PCM input. Values beyond full scale are clamped, as
    // 2.0 becomes 32767.
    const std::vector<Case> cases = {
        {"pcm16 mono",
         {1, 1, 1, 8000, 16},
         Pcm16Bytes({0, 1000, -32768, 32767}),
         1,
         4,
         {0, 1000, -32768, 32767}},
        {"pcm16 stereo", {1, 1, 2, 22050, 16}, Pcm16Bytes({1, -1, 2, -2}), 2, 2, {1, -1, 2, -2}},
        {"float mono",
         {3, 3, 1, 8000, 32},
         FloatBytes({0.0f, 0.5f, -1.0f, 2.0f}),
         1,
         4,
         {0, 16384, -32767, 32767}},
        {"float stereo, extensible header",
         {0xFFFE, 3, 2, 48000, 32},
         FloatBytes({1.0f, -0.5f}),
         2,
         1,
         {32767, -16384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto clip = AudioClip::FromWavBytes(MakeWav(c.format, c.samples), c.label);
        ASSERT_TRUE(clip.ok()) << clip.error();
        const AudioClip& a = *clip.value();
        EXPECT_EQ(a.channels(), c.channels);
        EXPECT_EQ(a.frequency(), static_cast<int>(c.format.rate));
        EXPECT_EQ(a.samples(), c.frames);
        // Length depends on frames and rate, not on the number of channels: the stereo PCM case
        // lasts 2 / 22050 s.
        EXPECT_DOUBLE_EQ(a.length(), static_cast<double>(c.frames) / c.format.rate);
        EXPECT_EQ(std::vector<std::int16_t>(a.data().begin(), a.data().end()), c.expected);
    }
}

TEST(AudioClip, LoadedClipIsNamedByItsFileStemAndLastsItsSamples) {
    testing_support::TempDir dir;
    // 8000 mono samples at 8000 Hz last exactly one second.
    WriteFile(dir / "jump.wav", MakeWav({1, 1, 1, 8000, 16}, Pcm16Bytes(std::vector<std::int16_t>(8000, 7))));
    auto clip = AudioClip::LoadWav(dir / "jump.wav");
    ASSERT_TRUE(clip.ok()) << clip.error();
    EXPECT_EQ(clip.value()->name(), "jump");
    EXPECT_DOUBLE_EQ(clip.value()->length(), 1.0);
}

TEST(AudioClip, LoadedClipReadsItsSamplesOnlyWhenAskedFor) {
    testing_support::TempDir dir;
    // Interleaved stereo, so 1500 frames. The values climb from -9000 to 11993, within 16 bits and
    // all different, so a shifted or swapped sample would show.
    std::vector<std::int16_t> samples(3000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i * 7 - 9000);
    const auto stereo = Pcm16Bytes(samples);
    WriteFile(dir / "music.wav", MakeWav({1, 1, 2, 8000, 16}, stereo));
    // Long chunks before the samples (tags, cue lists) are walked past as well.
    auto tagged = MakeWav({3, 3, 1, 8000, 32}, FloatBytes({0.5f, -0.25f}));
    std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 0x00, 0x20, 0x00, 0x00}; // 8192 bytes
    list.resize(8 + 8192, 'x');
    // Offset 12 is just after the RIFF tag, the size and the WAVE tag, so the long chunk comes
    // before both the format and the samples.
    tagged.insert(tagged.begin() + 12, list.begin(), list.end());
    WriteFile(dir / "tagged.wav", tagged);

    auto clip = AudioClip::LoadWav(dir / "music.wav");
    ASSERT_TRUE(clip.ok()) << clip.error();
    const AudioClip& music = *clip.value();
    // The channels, frame count and length below are answered without decoding; the first data()
    // call reads the samples.
    EXPECT_FALSE(music.isDecoded());
    EXPECT_EQ(music.channels(), 2);
    EXPECT_EQ(music.samples(), 1500u);
    EXPECT_DOUBLE_EQ(music.length(), 1500.0 / 8000.0);
    EXPECT_EQ(std::vector<std::int16_t>(music.data().begin(), music.data().end()), samples);
    EXPECT_TRUE(music.isDecoded());

    auto long_ = AudioClip::LoadWav(dir / "tagged.wav");
    ASSERT_TRUE(long_.ok()) << long_.error();
    EXPECT_EQ(std::vector<std::int16_t>(long_.value()->data().begin(), long_.value()->data().end()),
              (std::vector<std::int16_t>{16384, -8192}));

    // A file gone before its samples were needed plays silent for its length, and says so.
    auto gone = AudioClip::LoadWav(dir / "music.wav");
    // Opened while the file still exists, so the frame count is known before the file is removed.
    ASSERT_TRUE(gone.ok());
    std::filesystem::remove(dir / "music.wav");
    // The capture must be in place before data(), since that call is what reports the missing
    // file.
    LogCapture log;
    EXPECT_EQ(gone.value()->data().size(), 3000u);
    // The file held 10 × 7 - 9000 = -8930 here, so 0 shows silence and not the old sample.
    EXPECT_EQ(gone.value()->data()[10], 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "music.wav"));
}

TEST(AudioClip, BadFilesAreErrorsNamingTheFileAndTheReason) {
    testing_support::TempDir dir;
    // Overwrites a four-byte little-endian size at the given offset. The bytes are taken by value,
    // so the caller's array stays as it was.
    auto withChunkSize = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t size) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
        return bytes;
    };
    const auto good = MakeWav({1, 1, 1, 8000, 16}, Pcm16Bytes({1, 2}));
    struct Case {
        const char* file;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // Most entries are well formed apart from one thing. The text is 12 bytes, as long as a
    // RIFF/WAVE header, so it is refused for its content. The six-channel entry holds one whole
    // frame of 6 × 2 bytes. Cutting the good file at 36 bytes keeps the 12-byte header and the
    // 24-byte format chunk and drops the data chunk. Offset 16 is the format chunk's size field,
    // and 4000 is far more than the file holds.
    const std::vector<Case> cases = {
        {"text.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a RIFF/WAVE file"},
        {"eight.wav", MakeWav({1, 1, 1, 8000, 8}, {1, 2}), "8-bit PCM is not supported"},
        {"deep.wav", MakeWav({1, 1, 1, 8000, 24}, {1, 2, 3}), "24-bit PCM is not supported"},
        {"double.wav", MakeWav({3, 3, 1, 8000, 64}, std::vector<std::uint8_t>(8)),
         "64-bit float is not supported"},
        {"surround.wav", MakeWav({1, 1, 6, 8000, 16}, std::vector<std::uint8_t>(12)), "6 channels"},
        {"silent.wav", MakeWav({1, 1, 1, 8000, 16}, {}), "no samples"},
        {"nodata.wav", std::vector<std::uint8_t>(good.begin(), good.begin() + 36), "no 'data' chunk"},
        {"longfmt.wav", withChunkSize(good, 16, 4000), "runs past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(dir / c.file, c.bytes);
        auto clip = AudioClip::LoadWav(dir / c.file);
        ASSERT_FALSE(clip.ok());
        // The full path is expected, not just the file name, together with the reason.
        EXPECT_NE(clip.error().find((dir / c.file).string()), std::string::npos) << clip.error();
        EXPECT_NE(clip.error().find(c.reason), std::string::npos) << clip.error();
    }
    auto missing = AudioClip::LoadWav(dir / "missing.wav");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("missing.wav"), std::string::npos);
}

TEST(AudioClip, CutShortDataKeepsTheWholeFramesPresentWithAWarning) {
    auto bytes = MakeWav({1, 1, 2, 8000, 16}, Pcm16Bytes({1, 2, 3, 4, 5, 6}));
    // Three frames of 4 bytes are 12; cutting 3 leaves 9, which is two whole frames and one stray
    // byte that is dropped. Unlike an overlong format chunk, this is only a warning.
    bytes.resize(bytes.size() - 3); // the last frame loses 3 of its 4 bytes
    LogCapture log;
    auto clip = AudioClip::FromWavBytes(bytes, "cut.wav");
    ASSERT_TRUE(clip.ok()) << clip.error();
    EXPECT_EQ(clip.value()->samples(), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cut.wav"));
}

TEST(AudioClip, CreateFromFloatSamplesChecksItsShape) {
    const std::vector<float> samples = {0.0f, 0.25f, -0.25f};
    auto mono = AudioClip::Create("tone", samples, 1, 44100);
    ASSERT_TRUE(mono.ok()) << mono.error();
    EXPECT_EQ(mono.value()->samples(), 3u);
    auto stereo = AudioClip::Create("tone", samples, 2, 44100); // the odd sample is no whole frame
    ASSERT_TRUE(stereo.ok());
    EXPECT_EQ(stereo.value()->samples(), 1u);
    // Three samples would make one whole frame here, so it is the channel count that is refused;
    // the next two calls fail on the rate and on having no samples.
    EXPECT_FALSE(AudioClip::Create("tone", samples, 3, 44100).ok());
    EXPECT_FALSE(AudioClip::Create("tone", samples, 1, 10).ok());
    EXPECT_FALSE(AudioClip::Create("tone", {}, 1, 44100).ok());
}
