#!/usr/bin/env python3
"""Runs one Corvala command over the images of a folder on a Dask cluster.

    dask_batch.py COMMAND INPUT_DIR OUTPUT_DIR [run options] [--scheduler ADDRESS] [--workers N]

Without --scheduler it starts a local cluster of N worker processes (default: one per core); with it,
it uses the cluster of that scheduler. Every worker reads its input and writes its output itself, so
on several machines the folders must be on storage they all share, at the same paths. Outputs are
named STEM.COMMAND.EXT as corvala-cli batch names them; existing outputs are skipped unless
--overwrite. Failures are collected and listed at the end; the exit code is 0 when nothing failed, 4
when some files did, 1 for bad usage.
"""
import argparse
import logging
import os
import sys
import time
from pathlib import Path

import numpy as np

import corvala

# The files taken from INPUT_DIR; corvala.read says which of them it can decode.
IMAGE_SUFFIXES = {".bmp", ".dib", ".png", ".jpg", ".jpeg", ".tif", ".tiff", ".webp", ".gif", ".pbm", ".pgm", ".ppm"}

EXIT_USAGE, EXIT_SOME_FAILED = 1, 4


class ArgumentParser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        self.exit(EXIT_USAGE, f"{self.prog}: {message}\n")


def parse_arguments(argv):
    parser = ArgumentParser(description="Run a Corvala command over a folder of images on a Dask cluster.")
    parser.add_argument("command", help="an image command (python -c 'import corvala; print(corvala.commands())')")
    parser.add_argument("input_dir", type=Path)
    parser.add_argument("output_dir", type=Path)
    run = parser.add_argument_group("run options (as corvala-cli run)")
    for name in ("--mask", "--formula", "--output-type", "--resolution", "--seed"):
        run.add_argument(name)
    run.add_argument("--inverse", action="store_true")
    for name in ("--population", "--generations", "--crossover", "--mutation", "--threshold", "--threads"):
        run.add_argument(name, type=int)
    run.add_argument("--random-seed", type=int,
                     help="the first file's seed; each next file in sorted order gets the next one")
    parser.add_argument("--format", default="bmp", help="extension of the outputs (default bmp)")
    parser.add_argument("--overwrite", action="store_true", help="replace existing outputs")
    parser.add_argument("--scheduler", metavar="ADDRESS", help="an existing scheduler, e.g. tcp://host:8786")
    parser.add_argument("--workers", type=int, default=os.cpu_count(),
                        help="worker processes of the local cluster (default: one per core)")
    args = parser.parse_args(argv)
    if args.workers < 1:
        parser.error("--workers takes a positive number")
    return parser, args


def run_options(args):
    """corvala.run's keyword options; each file's command runs on one thread unless --threads."""
    names = ("mask", "formula", "output_type", "resolution", "seed", "population", "generations", "crossover",
             "mutation", "threshold")
    options = {name: getattr(args, name) for name in names if getattr(args, name) is not None}
    if args.inverse:
        options["inverse"] = True
    options["threads"] = args.threads if args.threads is not None else 1
    return options


def process(command, source, target, options, overwrite):
    """On a worker: one file in, one file out. Returns "done" or "skipped"; raises what went wrong."""
    if not overwrite and os.path.exists(target):
        return "skipped"
    picture = corvala.run(command, corvala.read(source), **options)
    corvala.write(target, picture)
    return "done"


def plan(args, parser):
    """(source, target, options) for every image of the input folder, in sorted order."""
    if not args.input_dir.is_dir():
        parser.error(f"{args.input_dir} is not a folder")
    args.output_dir.mkdir(parents=True, exist_ok=True)
    sources = sorted(p.resolve() for p in args.input_dir.iterdir()
                     if p.suffix.lower() in IMAGE_SUFFIXES and p.is_file())
    options = run_options(args)
    # The batch CLI's rule, so that a batch is reproducible: the first file's seed, then one more each.
    first_seed = args.random_seed if args.random_seed is not None else int(time.time())
    # Given for a command that draws no numbers, it is refused as the CLI refuses it.
    seeded = args.random_seed is not None or (args.command in corvala.commands() and
                                              "random_seed" in corvala.command_options(args.command))
    jobs = []
    for position, source in enumerate(sources):
        target = args.output_dir.resolve() / f"{source.stem}.{args.command}.{args.format}"
        seed = {"random_seed": (first_seed + position) % 2**32} if seeded else {}
        jobs.append((source, target, {**options, **seed}))
    return jobs


def check_options(args, parser, jobs):
    """Bad options end the run before any cluster starts, with corvala-cli's message."""
    options = jobs[0][2] if jobs else run_options(args)
    try:
        corvala.run(args.command, np.zeros((1, 1, 3), np.uint8), **options)
    except (ValueError, TypeError) as error:
        parser.error(str(error))
    except corvala.Refused:
        pass  # may depend on the image; each file reports its own


def connect(args):
    from distributed import Client, LocalCluster

    if args.scheduler:
        client = Client(args.scheduler)
        return client, None
    cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                           silence_logs=logging.ERROR)
    return Client(cluster), cluster


def dashboard_line(client, local):
    line = f"Dask dashboard: {client.dashboard_link}"
    if local:
        try:
            import bokeh  # noqa: F401  (the dashboard's pages need it)
        except ImportError:
            line += " (its pages need bokeh on the scheduler)"
    return line


def main(argv=None):
    parser, args = parse_arguments(sys.argv[1:] if argv is None else argv)
    jobs = plan(args, parser)
    check_options(args, parser, jobs)
    inputs = {source for source, _, _ in jobs}
    from distributed import as_completed

    client, cluster = connect(args)
    try:
        print(dashboard_line(client, cluster is not None), flush=True)
        workers = len(client.scheduler_info()["workers"])
        print(f"{len(jobs)} files of {args.input_dir} on {workers} workers of {client.scheduler.address}", flush=True)
        counts = {"done": 0, "skipped": 0}
        failures = []
        futures = {}
        for source, target, options in jobs:
            if target in inputs:
                failures.append((source, "its output would replace an input file"))
                continue
            future = client.submit(process, args.command, str(source), str(target), options, args.overwrite,
                                   pure=False)
            futures[future] = source
        for finished, future in enumerate(as_completed(futures), start=1):
            source = futures[future]
            try:
                status = future.result()
                counts[status] += 1
                print(f"[{finished}/{len(futures)}] {status} {source.name}", flush=True)
            except Exception as error:  # a bad file, a refusal, a worker that died: reported, the rest go on
                failures.append((source, f"{type(error).__name__}: {error}"))
                print(f"[{finished}/{len(futures)}] failed {source.name}", flush=True)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    print(f"{len(jobs)} files: {counts['done']} done, {counts['skipped']} skipped, {len(failures)} failed")
    for source, reason in sorted(failures):
        first, *more = reason.splitlines()
        print(f"  failed {source}: {first}")
        for line in more:
            print(f"    {line}")
    return EXIT_SOME_FAILED if failures else 0


if __name__ == "__main__":
    sys.exit(main())
