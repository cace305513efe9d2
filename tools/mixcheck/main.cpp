// pawbolt_mixcheck: what a captured mix (pawbolt --audio-capture FILE.wav) sounds like, in
// figures: peak, clipped samples, BS.1770 integrated loudness, the loudest moments, silence gaps,
// and, from the game's voice log beside the file, which sounds started when.

#include "tools/mixcheck/MixAnalysis.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Goes to standard output for --help and to standard error after a command-line error. The
// defaults quoted here repeat those of mixcheck::Options (-50 and 0.5), so a change there must be
// made here too.
const char* kUsage =
    "usage: pawbolt_mixcheck [options] FILE.wav\n"
    "  --voices FILE.csv   the voice log (default: FILE.voices.csv beside the WAV, when present)\n"
    "  --json              the figures as JSON on standard output\n"
    "  --timeline N        list at most N sound starts (default: all)\n"
    "  --silence-db DB     a 50 ms window below DB (RMS dBFS) is silent (default -50)\n"
    "  --silence-min S     report silent stretches of S seconds or more (default 0.5)\n"
    "  --max-peak DB       fail (exit 3) when the peak is above DB dBFS\n"
    "  --no-clip           fail (exit 3) when any sample is clipped\n"
    "  --lufs MIN:MAX      fail (exit 3) when the integrated loudness is outside MIN..MAX LUFS\n";

// Accepts the text only when strtod consumes it to the end: "-14.5" passes, while "3dB" and "" are
// refused. out is written even on failure, so callers leave the program instead of going on with
// it.
bool Number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// Two decimals, for the failure messages; snprintf cuts off what does not fit in the buffer.
std::string Db(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

} // namespace

int main(int argc, char** argv) {
    std::string wav, voices;
    bool json = false, noClip = false;
    long timelineMax = -1;
    // Limits far outside real levels stand for "not given". The loudness check below tests for
    // these same values, so both places must agree.
    double maxPeak = 1e9, lufsMin = -1e9, lufsMax = 1e9;
    mixcheck::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Reads the number after the current option and steps over it. A missing or malformed
        // number ends the process here with exit 2, so the branches that call this need no error
        // path; i is captured by reference, which makes the step count in the outer loop.
        auto value = [&](double& out) {
            if (i + 1 >= argc || !Number(argv[i + 1], out)) {
                std::cerr << "pawbolt_mixcheck: " << a << " needs a number\n" << kUsage;
                std::exit(2);
            }
            ++i;
        };
        if (a == "--json") {
            json = true;
        } else if (a == "--no-clip") {
            noClip = true;
        } else if (a == "--voices" && i + 1 < argc) {
            voices = argv[++i];
        } else if (a == "--timeline") {
            double n = 0;
            value(n);
            // The cast drops the fraction, so 2.9 lists two starts. A negative N keeps the meaning
            // of the initial -1: no limit.
            timelineMax = static_cast<long>(n);
        } else if (a == "--silence-db") {
            value(options.silenceDb);
        } else if (a == "--silence-min") {
            value(options.silenceMinSeconds);
        } else if (a == "--max-peak") {
            value(maxPeak);
        } else if (a == "--lufs" && i + 1 < argc) {
            const std::string range = argv[++i];
            // The first colon splits the range, so "-16:-12" gives lufsMin -16 and lufsMax -12.
            // Both sides are needed: "-16:" is refused because Number turns down the empty text.
            const auto colon = range.find(':');
            if (colon == std::string::npos || !Number(range.substr(0, colon).c_str(), lufsMin) ||
                !Number(range.substr(colon + 1).c_str(), lufsMax)) {
                std::cerr << "pawbolt_mixcheck: --lufs needs MIN:MAX, such as -16:-12\n";
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "pawbolt_mixcheck: unknown option " << a << "\n" << kUsage;
            return 2;
        } else if (wav.empty()) {
            wav = a;
        } else {
            std::cerr << "pawbolt_mixcheck: one WAV file at a time\n" << kUsage;
            return 2;
        }
    }
    if (wav.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    mixcheck::Audio audio;
    std::string error;
    if (!mixcheck::ReadWav(wav, audio, error)) {
        std::cerr << "pawbolt_mixcheck: " << error << "\n";
        return 1;
    }
    const mixcheck::Figures f = mixcheck::Analyse(audio, options);

    bool haveLog = false;
    std::vector<mixcheck::VoiceEvent> events;
    // Without --voices the log is looked for beside the WAV: run.wav leads to run.voices.csv. A
    // missing file is no error in that case, whereas one named with --voices must be readable or
    // the program ends with exit 1.
    if (voices.empty()) {
        std::filesystem::path beside = wav;
        beside.replace_extension(".voices.csv");
        if (std::filesystem::exists(beside))
            voices = beside.string();
    }
    if (!voices.empty()) {
        if (!mixcheck::ReadVoiceLog(voices, events, error)) {
            std::cerr << "pawbolt_mixcheck: " << error << "\n";
            return 1;
        }
        haveLog = true;
    }
    // With no log the event list is empty and so is what gets summed up; haveLog keeps it out of
    // both reports.
    const mixcheck::Timeline t = mixcheck::Summarise(events);

    // Broken limits are collected instead of ending the run at the first one, so a single run
    // reports them together.
    std::vector<std::string> failures;
    if (f.peakDbfs > maxPeak)
        failures.push_back("peak " + Db(f.peakDbfs) + " dBFS is above " + Db(maxPeak));
    if (noClip && f.clippedSamples > 0)
        failures.push_back(std::to_string(f.clippedSamples) + " clipped samples");
    // Runs when at least one bound was moved. The bounds themselves are allowed: with -16:-12 a
    // mix at -12 passes and one at -11.9 fails. A mix whose blocks are all gated out has no
    // loudness to compare and fails as well.
    if ((lufsMin > -1e9 || lufsMax < 1e9) &&
        (!f.integratedLufs || *f.integratedLufs < lufsMin || *f.integratedLufs > lufsMax))
        failures.push_back("integrated loudness " +
                           (f.integratedLufs ? Db(*f.integratedLufs) : std::string("(none)")) +
                           " LUFS is outside " + Db(lufsMin) + ".." + Db(lufsMax));

    if (json) {
        nlohmann::ordered_json j;
        j["file"] = wav;
        j["seconds"] = f.seconds;
        j["sampleRate"] = audio.sampleRate;
        j["channels"] = audio.channels;
        j["peakDbfs"] = f.peakDbfs;
        j["clippedSamples"] = f.clippedSamples;
        // A missing loudness becomes JSON null, so the key is present either way and a reader can
        // tell "none" from a number.
        j["integratedLufs"] = f.integratedLufs ? nlohmann::ordered_json(*f.integratedLufs) : nullptr;
        j["maxShortTermLufs"] = f.maxShortTermLufs ? nlohmann::ordered_json(*f.maxShortTermLufs) : nullptr;
        j["loudestShortTermAt"] = f.loudestShortTermAt;
        j["maxMomentaryLufs"] = f.maxMomentaryLufs ? nlohmann::ordered_json(*f.maxMomentaryLufs) : nullptr;
        j["silenceGaps"] = nlohmann::ordered_json::array();
        for (const auto& g : f.silenceGaps)
            j["silenceGaps"].push_back({{"start", g.start}, {"end", g.end}});
        // The log's keys are left out when no log was read, so an absent "starts" means something
        // different from an empty list.
        if (haveLog) {
            j["voiceLog"] = voices;
            j["starts"] = nlohmann::ordered_json::array();
            for (const auto& s : t.starts)
                j["starts"].push_back(
                    {{"time", s.time}, {"frame", s.frame}, {"sound", s.sound}, {"group", s.group}});
            j["startsBySound"] = t.startsBySound;
            j["energyByGroup"] = t.energyByGroup;
        }
        j["failures"] = failures;
        std::cout << j.dump(2) << "\n";
    } else {
        std::printf("mix: %s (%.3f s, %d Hz, %d channel%s, %s)\n", wav.c_str(), f.seconds, audio.sampleRate,
                    audio.channels, audio.channels == 1 ? "" : "s",
                    audio.isFloat ? "32-bit float" : "16-bit");
        std::printf("peak:                %7.2f dBFS\n", f.peakDbfs);
        std::printf("clipped samples:     %7lld\n", static_cast<long long>(f.clippedSamples));
        if (f.integratedLufs)
            std::printf("integrated loudness: %7.2f LUFS (ITU-R BS.1770-4, gated)\n", *f.integratedLufs);
        else
            std::printf("integrated loudness:    none (every block below the gate)\n");
        if (f.maxShortTermLufs)
            std::printf("loudest 3 s:         %7.2f LUFS, from %.1f s\n", *f.maxShortTermLufs,
                        f.loudestShortTermAt);
        if (f.maxMomentaryLufs)
            std::printf("loudest 400 ms:      %7.2f LUFS\n", *f.maxMomentaryLufs);
        std::printf("silence gaps (50 ms RMS below %.0f dBFS for %.1f s or more):", options.silenceDb,
                    options.silenceMinSeconds);
        if (f.silenceGaps.empty())
            std::printf(" none\n");
        else
            std::printf("\n");
        for (const auto& g : f.silenceGaps)
            std::printf("  %8.3f s .. %8.3f s\n", g.start, g.end);
        if (haveLog) {
            std::printf("voice log: %s, %zu sound starts\n", voices.c_str(), t.starts.size());
            std::printf("energy by group (full-scale squared seconds):");
            for (const auto& [group, e] : t.energyByGroup)
                std::printf("  %s %.4g", group.c_str(), e);
            std::printf("\nstarts by sound:");
            for (const auto& [sound, n] : t.startsBySound)
                std::printf("  %s %d", sound.c_str(), n);
            std::printf("\ntimeline (time, frame, sound):\n");
            long shown = 0;
            for (const auto& s : t.starts) {
                // With N = 3 and ten starts this prints three lines and "... 7 more"; N = 0 prints
                // just the count. The limit affects this text listing and not the JSON.
                if (timelineMax >= 0 && shown >= timelineMax) {
                    std::printf("  ... %zu more\n", t.starts.size() - static_cast<std::size_t>(shown));
                    break;
                }
                std::printf("  %8.3f s  %6lld  %s\n", s.time, static_cast<long long>(s.frame),
                            s.sound.c_str());
                ++shown;
            }
        }
        for (const auto& failure : failures)
            std::printf("FAILED: %s\n", failure.c_str());
    }
    // The report is printed before the exit code is chosen. 0 means the limits held, 1 an
    // unreadable input, 2 a bad command line and 3 a broken limit.
    return failures.empty() ? 0 : 3;
}
