#!/usr/bin/env python3
"""How hard the track is for people: plays many seeded runs without continues with each autopilot
profile (the exact reference and people with a reaction time, timing noise and missed presses)
and writes the table into docs/difficulty.md.

    python3 tools/difficulty/bench.py [--runs 40] [--minutes 20] [--jobs 6] [--binary build/release/game/pawbolt]

Every run is `pawbolt --headless --no-render --autoplay-profile P --autoplay-until-death --seed S`
with a report; a run that lives the whole time limit counts as lasting that long.
"""

import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys
import tempfile
from collections import Counter
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PROFILES = ["reference", "human180", "human300"]
FPS = 60


def play(binary, profile, seed, minutes, table, folder):
    report = Path(folder) / f"{profile}_{seed}.json"
    args = [str(binary), "--headless", "--no-render", "--autoplay-profile", profile, "--autoplay-until-death",
            "--seed", str(seed), "--frames", str(int(minutes * 60 * FPS)), "--report", str(report),
            "--log-level", "error", "--data-dir", str(Path(folder) / f"data_{profile}_{seed}")]
    if table:
        args += ["--difficulty-table", table]
    done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0 or not report.exists():
        raise SystemExit(f"{profile} seed {seed}: pawbolt exited {done.returncode}: {done.stderr.strip()[-400:]}")
    data = json.loads(report.read_text())
    run = data["run"]
    deaths = run.get("deathPlaces", [])
    if deaths:
        d = deaths[0]
        return {"seconds": d["seconds"], "score": d["score"], "step": d["difficultyStep"],
                "pattern": d["pattern"].replace("(Clone)", ""), "died": True,
                "boosts": run["powerUps"].get("boostsStarted", 0)}
    return {"seconds": data["simulatedSeconds"], "score": run["score"], "step": run["difficultyStep"],
            "pattern": None, "died": False, "boosts": run["powerUps"].get("boostsStarted", 0)}


def quartiles(values):
    if len(values) < 2:
        v = values[0] if values else 0
        return v, v, v
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], statistics.median(values), q[2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=40, help="seeded runs per profile (seeds 1..N)")
    parser.add_argument("--minutes", type=float, default=20.0, help="longest run, real minutes")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--binary", default=str(ROOT / "build" / "release" / "game" / "pawbolt"))
    parser.add_argument("--difficulty-table", default="", help="another difficulty table (assets-relative or absolute)")
    parser.add_argument("--profiles", default=",".join(PROFILES))
    parser.add_argument("--output", default=str(ROOT / "docs" / "difficulty.md"))
    parser.add_argument("--no-write", action="store_true", help="print the table only")
    a = parser.parse_args()
    if not Path(a.binary).exists():
        sys.exit(f"no game at {a.binary}: build it with cmake --preset release && cmake --build --preset release -j 6")
    profiles = a.profiles.split(",")
    results = {p: [] for p in profiles}
    with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        jobs = {pool.submit(play, a.binary, p, s, a.minutes, a.difficulty_table, folder): p
                for p in profiles for s in range(1, a.runs + 1)}
        for job in concurrent.futures.as_completed(jobs):
            results[jobs[job]].append(job.result())

    lines = []
    command = "python3 tools/difficulty/bench.py --runs {} --minutes {:g}".format(a.runs, a.minutes)
    if a.difficulty_table:
        command += " --difficulty-table " + a.difficulty_table
    lines.append(f"Made by `{command}` (release build), {a.runs} seeded runs per profile without continues,"
                 f" each at most {a.minutes:g} minutes of real time.")
    lines.append("")
    lines.append("| Profile | Runs | Died | Run length, s: Q1 / median / Q3 | Score: Q1 / median / Q3 | Boosts per 10 min |")
    lines.append("|---|---|---|---|---|---|")
    for p in profiles:
        rs = results[p]
        secs = sorted(r["seconds"] for r in rs)
        scores = sorted(r["score"] for r in rs)
        s1, s2, s3 = quartiles(secs)
        c1, c2, c3 = quartiles(scores)
        boosts = sum(r["boosts"] for r in rs)
        boost_rate = boosts / max(1e-9, sum(secs)) * 600
        died = sum(1 for r in rs if r["died"])
        lines.append(f"| {p} | {len(rs)} | {died} | {s1:.0f} / {s2:.0f} / {s3:.0f} | {c1:.0f} / {c2:.0f} / {c3:.0f} | {boost_rate:.1f} |")
    lines.append("")
    lines.append("Deaths by pattern (share of all deaths of the profile):")
    lines.append("")
    lines.append("| Profile | Patterns |")
    lines.append("|---|---|")
    for p in profiles:
        deaths = Counter(r["pattern"] for r in results[p] if r["died"])
        total = sum(deaths.values())
        text = ", ".join(f"{name} {n} ({100 * n / total:.0f} %)" for name, n in deaths.most_common()) or "none"
        lines.append(f"| {p} | {text} |")
    lines.append("")
    lines.append("Where in the difficulty table the runs end (step index: runs):")
    lines.append("")
    lines.append("| Profile | Steps |")
    lines.append("|---|---|")
    for p in profiles:
        steps = Counter(r["step"] for r in results[p])
        lines.append(f"| {p} | " + ", ".join(f"{k}: {v}" for k, v in sorted(steps.items())) + " |")
    table = "\n".join(lines) + "\n"
    print(table)
    if a.no_write:
        return
    out = Path(a.output)
    text = out.read_text() if out.exists() else ""
    begin, end = "<!-- bench table -->", "<!-- end of bench table -->"
    if begin in text and end in text:
        text = text[: text.index(begin) + len(begin)] + "\n" + table + text[text.index(end):]
    else:
        text += f"\n{begin}\n{table}{end}\n"
    out.write_text(text)
    print(f"written into {out}")


if __name__ == "__main__":
    main()
