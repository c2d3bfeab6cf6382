#!/usr/bin/env python3
"""What a corvala.run call costs on a 12 MP (4000 x 3000 x 3) array beside OpenCV's nearest calls.

    PYTHONPATH=build/python python3 bench/python/run_overhead.py [--repeats N] [--threads N]

Prints, for invert and median, the median and the best time of the Corvala call and of its OpenCV
peer (cv2.bitwise_not, cv2.medianBlur(img, 3)), measured in turns in the same run, and their
ratios (Corvala / OpenCV). The peers are the nearest equivalents, not the same work: invert subtracts from
each channel's maximum in the image, median takes the neighbour of median brightness. Without cv2
only Corvala's figures are printed.
"""
import argparse
import os
import statistics
import sys
import time
from pathlib import Path

import numpy as np

import corvala

try:
    import cv2
except ImportError:
    cv2 = None

WIDTH, HEIGHT = 4000, 3000


def photo_mosaic():
    """The test photographs tiled to 4000 x 3000, or a smooth pattern with noise without them."""
    source_dir = Path(__file__).resolve().parents[2]
    photos = source_dir.parent / "shared" / "testdata" / "photos"
    tiles = []
    if photos.is_dir():
        tiles = [corvala.read(path) for path in sorted(photos.glob("*.bmp"))]
    if not tiles:
        y, x = np.mgrid[0:HEIGHT, 0:WIDTH]
        rng = np.random.default_rng(1)
        base = np.stack([(x * 255 // WIDTH), (y * 255 // HEIGHT), ((x + y) % 256)], axis=2)
        return np.clip(base + rng.integers(-20, 21, base.shape), 0, 255).astype(np.uint8)
    mosaic = np.empty((HEIGHT, WIDTH, 3), np.uint8)
    y, index = 0, 0
    while y < HEIGHT:
        x, row_height = 0, 0
        while x < WIDTH:
            tile = tiles[index % len(tiles)]
            index += 1
            h, w = min(tile.shape[0], HEIGHT - y), min(tile.shape[1], WIDTH - x)
            mosaic[y:y + h, x:x + w] = tile[:h, :w]
            x += w
            row_height = max(row_height, h)
        y += row_height
    return mosaic


def times_ms(call, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1000)
    return times


def measure(pairs, repeats, rounds):
    """Each pair timed in turns, round after round, so that both see the same load: the median and
    the best of all calls."""
    results = {name: ([], []) for name, _, _ in pairs}
    for _ in range(rounds):
        for name, mine, peer in pairs:
            results[name][0].extend(times_ms(mine, repeats))
            if peer:
                results[name][1].extend(times_ms(peer, repeats))
    return {name: ((statistics.median(a), min(a)), (statistics.median(b), min(b)) if b else None)
            for name, (a, b) in results.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=5, help="calls in a row per turn")
    parser.add_argument("--rounds", type=int, default=5, help="turns of every pair")
    parser.add_argument("--threads", type=int, default=None, help="corvala's threads= (default: every core)")
    args = parser.parse_args()

    image = photo_mosaic()
    threads = args.threads
    pairs = [
        ("invert", lambda: corvala.run("invert", image, threads=threads),
         (lambda: cv2.bitwise_not(image)) if cv2 else None),
        ("median", lambda: corvala.run("median", image, threads=threads),
         (lambda: cv2.medianBlur(image, 3)) if cv2 else None),
    ]
    for _, mine, peer in pairs:  # first touches, lazy set-up
        mine()
        if peer:
            peer()
    results = measure(pairs, args.repeats, args.rounds)

    print(f"corvala {corvala.__version__}, {WIDTH} x {HEIGHT} x 3, threads {threads or 'default'}, "
          f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}")
    if not cv2:
        print("cv2 not importable: OpenCV figures skipped")
    print(f"{'command':<8} {'corvala ms':>11} {'opencv ms':>10} {'ratio':>6}   {'best: corvala':>13} {'opencv':>7} "
          f"{'ratio':>6}  peer")
    peers = {"invert": "cv2.bitwise_not(img)", "median": "cv2.medianBlur(img, 3)"}
    for name, (mine, peer) in results.items():
        if peer is None:
            print(f"{name:<8} {mine[0]:>11.2f} {'-':>10} {'-':>6}   {mine[1]:>13.2f} {'-':>7} {'-':>6}")
        else:
            print(f"{name:<8} {mine[0]:>11.2f} {peer[0]:>10.2f} {mine[0] / peer[0]:>6.2f}   {mine[1]:>13.2f} "
                  f"{peer[1]:>7.2f} {mine[1] / peer[1]:>6.2f}  {peers[name]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
