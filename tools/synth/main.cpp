// pawbolt_synth: renders sound recipes (assets/sounds/*.json) to 16-bit WAV files at build time.
//
//   pawbolt_synth [--verbose] --out FILE.wav RECIPE.json
//   pawbolt_synth --check-loop RECIPE.json
//
// --check-loop renders a looping recipe one pass further and fails (exit 1) unless the loop
// repeats to within one 16-bit step, i.e. has no seam.
//
// Exits 1, with a message naming the file and the field, when a recipe cannot be used; 2 for a
// bad command line.

#include "tools/synth/Recipe.h"
#include "tools/synth/Renderer.h"
#include "tools/synth/Wav.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::string out;
    std::string recipeFile;
    bool verbose = false;
    bool checkLoop = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--check-loop") {
            checkLoop = true;
        } else if (!arg.starts_with("--") && recipeFile.empty()) {
            recipeFile = arg;
        } else {
            std::cerr << "pawbolt_synth: unexpected argument '" << arg << "'\n";
            return 2;
        }
    }
    if ((out.empty() && !checkLoop) || recipeFile.empty()) {
        std::cerr << "usage: pawbolt_synth [--verbose] --out FILE.wav RECIPE.json\n"
                     "       pawbolt_synth --check-loop RECIPE.json\n";
        return 2;
    }
    try {
        const synth::Recipe recipe = synth::Recipe::Load(recipeFile);
        if (checkLoop) {
            if (!recipe.loop) {
                std::cerr << "pawbolt_synth: " << recipeFile << ": not a loop\n";
                return 1;
            }
            const double steps = synth::Renderer::LoopMismatch(recipe) * 32767.0;
            std::printf("%s: the loop differs from its next pass by %.3f 16-bit steps at most\n",
                        recipeFile.c_str(), steps);
            return steps < 1.0 ? 0 : 1;
        }
        const synth::Rendered sound = synth::Renderer::Render(recipe);
        if (const auto folder = std::filesystem::path(out).parent_path(); !folder.empty())
            std::filesystem::create_directories(folder);
        synth::Wav::Write(out, sound);
        if (verbose) {
            const synth::Levels l = synth::Renderer::Measure(sound);
            std::printf("%s: %.3f s, %d channel(s), peak %.2f dBFS, rms %.2f dBFS%s\n", out.c_str(),
                        l.seconds, sound.channels, l.peakDb, l.rmsDb, recipe.loop ? ", loop" : "");
        }
    } catch (const std::exception& e) {
        std::cerr << "pawbolt_synth: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
