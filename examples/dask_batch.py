#!/usr/bin/env python3
"""Runs one Corvala command, or a recipe's steps, over the images of a folder on a Dask cluster.

    dask_batch.py COMMAND INPUT_DIR OUTPUT_DIR [run options] [--scheduler ADDRESS] [--workers N]
    dask_batch.py --recipe RECIPE INPUT_DIR OUTPUT_DIR [--random-seed N] [--scheduler ADDRESS] [--workers N]

Without --scheduler it starts a local cluster of N worker processes (default: one per core); with it,
it uses the cluster of that scheduler. Every worker reads its input and writes its output itself, so
on several machines the folders must be on storage they all share, at the same paths. Outputs are
planned by the same code as corvala-cli batch: named STEM.COMMAND.EXT (STEM.RECIPE.EXT with a
recipe, RECIPE its file name without .corvala.json), two inputs with one stem or an output that would
replace an input refused, existing outputs skipped unless --overwrite, seeds by position (a recipe's
step that gives its seed keeps it for every file). Every worker must import the same corvala version. Failures are collected and listed at
the end, with the files whose task ran again after a worker was lost; the exit code is 0 when
nothing failed, 4 when some files did, 1 for bad usage, 2 when there is no image file, 130 after
Ctrl+C (the summary is printed first).
"""
import argparse
import logging
import os
import sys
import time
from pathlib import Path

import numpy as np

import corvala


EXIT_USAGE, EXIT_BAD_INPUT, EXIT_REFUSED, EXIT_SOME_FAILED, EXIT_INTERRUPTED = 1, 2, 3, 4, 130


class ArgumentParser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        self.exit(EXIT_USAGE, f"{self.prog}: {message}\n")


def parse_arguments(argv):
    parser = ArgumentParser(description="Run a Corvala command over a folder of images on a Dask cluster.")
    parser.add_argument("command", nargs="?",
                        help="an image command (python -c 'import corvala; print(corvala.commands())'); "
                             "none with --recipe")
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
    parser.add_argument("--recipe", type=Path, help="run a recipe's steps (a .corvala.json file) instead of a command")
    parser.add_argument("--format", default="bmp", help="format of the outputs: bmp, png, tif, jpg or webp (default bmp)")
    parser.add_argument("--overwrite", action="store_true", help="replace existing outputs")
    parser.add_argument("--scheduler", metavar="ADDRESS", help="an existing scheduler, e.g. tcp://host:8786")
    parser.add_argument("--workers", type=int, default=os.cpu_count(),
                        help="worker processes of the local cluster (default: one per core)")
    args = parser.parse_args(argv)
    if args.workers < 1:
        parser.error("--workers takes a positive number")
    if (args.command is None) == (args.recipe is None):
        parser.error("give a command or --recipe RECIPE, not both" if args.recipe else "the command is required")
    if args.recipe is not None:
        given = [name for name in RUN_OPTION_NAMES if getattr(args, name) is not None] + \
            (["inverse"] if args.inverse else [])
        if given:
            parser.error(f"--recipe takes no --{given[0].replace('_', '-')} (the recipe's steps give the options)")
    return parser, args


RUN_OPTION_NAMES = ("mask", "formula", "output_type", "resolution", "seed", "population", "generations", "crossover",
                    "mutation", "threshold")


def run_options(args):
    """corvala.run's keyword options; each file's command runs on one thread unless --threads."""
    options = {name: getattr(args, name) for name in RUN_OPTION_NAMES if getattr(args, name) is not None}
    if args.inverse:
        options["inverse"] = True
    options["threads"] = args.threads if args.threads is not None else 1
    return options


def process(command, source, target, options, overwrite):
    """On a worker: one file in, one file out. Returns "done" or "skipped"; raises what went wrong.
    command is a command's name or a corvala.Recipe (options then holds only threads)."""
    if not overwrite and os.path.exists(target):
        return "skipped"
    if isinstance(command, corvala.Recipe):
        picture = corvala.run_recipe(command, corvala.read(source), **options)
    else:
        picture = corvala.run(command, corvala.read(source), **options)
    corvala.write(target, picture)
    return "done"


def printable(text):
    """A file name as a line can show it: control characters (a terminal's escapes) written as \\xNN."""
    return "".join(c if c.isprintable() else f"\\x{ord(c):02x}" for c in str(text))


def plan(args, parser):
    """corvala-cli batch's plan of the input folder: (source, target, step, reason, options) in sorted
    order, with each file's seed by its position, as batch seeds them. Nothing is created yet."""
    if not args.input_dir.is_dir():
        parser.error(f"{args.input_dir} is not a folder")
    try:
        items = corvala.plan_batch([args.input_dir], args.output_dir, args.command, format=args.format,
                                   overwrite=args.overwrite, recipe=args.recipe)
    except ValueError as error:
        parser.error(str(error))
    if args.recipe is not None:
        return plan_recipe(args, items)
    options = run_options(args)
    # The batch CLI's rule, so that a batch is reproducible: the first file's seed, then one more each.
    first_seed = args.random_seed if args.random_seed is not None else int(time.time())
    # Given for a command that draws no numbers, it is refused as the CLI refuses it.
    seeded = args.random_seed is not None or (args.command in corvala.commands() and
                                              "random_seed" in corvala.command_options(args.command))

    def seed(position):
        return {"random_seed": (first_seed + position) % 2**32} if seeded else {}

    return [(Path(source), Path(target), step, reason, {**options, **seed(position)})
            for position, (source, target, step, reason) in enumerate(items)]


def load_recipe(args, parser):
    """The recipe, checked before any cluster starts (a refusal has corvala-cli's message)."""
    try:
        recipe = corvala.Recipe.load(args.recipe)
        corvala.run_recipe(recipe, np.zeros((1, 1, 3), np.uint8))
    except (OSError, ValueError, TypeError) as error:
        parser.error(str(error))
    except corvala.Refused:
        pass  # may depend on the image; each file reports its own
    return recipe


def plan_recipe(args, items):
    """The jobs of batch --recipe: each file's recipe, whose steps without a seed of their own get
    the first seed (--random-seed, else the clock) plus the file's position."""
    first_seed = args.random_seed if args.random_seed is not None else int(time.time())
    options = {"threads": args.threads if args.threads is not None else 1}
    jobs = []
    for position, (source, target, step, reason) in enumerate(items):
        steps = [(command, dict(values)) for command, values in args.loaded_recipe.steps]
        for command, values in steps:
            if "random-seed" not in values and "random_seed" in corvala.command_options(command):
                values["random-seed"] = (first_seed + position) % 2**32
        jobs.append((Path(source), Path(target), step, reason,
                     {**options, "recipe": corvala.Recipe(steps, args.loaded_recipe.input)}))
    return jobs


def check_options(args, parser, jobs):
    """Bad options end the run before any cluster starts, with corvala-cli's message."""
    if args.recipe is not None:
        return
    options = jobs[0][4] if jobs else run_options(args)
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


def corvala_version():
    """On a worker: the corvala it imports, or why it cannot."""
    try:
        import corvala as worker_corvala

        return worker_corvala.__version__
    except Exception as error:  # noqa: BLE001 (any failure to import is the answer)
        return f"no corvala ({type(error).__name__}: {error})"


def check_workers(client):
    """Every worker must run this corvala, or files would be made by another version's code."""
    versions = client.run(corvala_version)
    wrong = {worker: version for worker, version in versions.items() if version != corvala.__version__}
    if wrong:
        lines = [f"  {worker}: {version}" for worker, version in sorted(wrong.items())]
        sys.exit(f"dask_batch.py: workers without corvala {corvala.__version__}:\n" + "\n".join(lines))
    return len(versions)


def retried_tasks(client, futures):
    """The files whose task ran again after a worker died under it (the scheduler's count)."""
    keys = [future.key for future in futures]

    def suspicious(dask_scheduler, keys=keys):
        return {key: dask_scheduler.tasks[key].suspicious for key in keys if key in dask_scheduler.tasks}

    try:
        counts = client.run_on_scheduler(suspicious)
    except Exception:  # noqa: BLE001 (a scheduler that cannot say leaves the list empty)
        return []
    return sorted(futures[f] for f in futures if counts.get(f.key, 0) > 0)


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
    if args.recipe is not None:
        args.loaded_recipe = load_recipe(args, parser)
    jobs = plan(args, parser)
    check_options(args, parser, jobs)
    if not jobs:
        print(f"dask_batch.py: no image files in {printable(args.input_dir)}", file=sys.stderr)
        return EXIT_BAD_INPUT
    try:
        args.output_dir.mkdir(parents=True, exist_ok=True)
    except OSError as error:
        print(f"dask_batch.py: cannot create the output folder {printable(args.output_dir)}: {error}", file=sys.stderr)
        return EXIT_REFUSED
    from distributed import as_completed

    counts = {"done": 0, "skipped": 0}
    failures = []
    futures = {}
    retried = []
    interrupted = False
    client = cluster = None
    try:
        client, cluster = connect(args)
        print(dashboard_line(client, cluster is not None), flush=True)
        workers = check_workers(client)
        print(f"{len(jobs)} files of {printable(args.input_dir)} on {workers} workers of {client.scheduler.address}",
              flush=True)
        for source, target, step, reason, options in jobs:
            if step == "skip":
                counts["skipped"] += 1
            elif step == "fail":
                failures.append((source, reason))
            else:
                options = dict(options)
                work = options.pop("recipe", args.command)
                future = client.submit(process, work, str(source), str(target), options, args.overwrite, pure=False)
                futures[future] = source
        for finished, future in enumerate(as_completed(futures), start=1):
            source = futures[future]
            try:
                status = future.result()
                counts[status] += 1
                print(f"[{finished}/{len(futures)}] {status} {printable(source.name)}", flush=True)
            except Exception as error:  # a bad file, a refusal, a worker that died: reported, the rest go on
                failures.append((source, f"{type(error).__name__}: {error}"))
                print(f"[{finished}/{len(futures)}] failed {printable(source.name)}", flush=True)
        retried = retried_tasks(client, futures)
    except KeyboardInterrupt:
        interrupted = True
    finally:
        # A second Ctrl+C while the cluster shuts down does not lose the summary either.
        try:
            if client is not None:
                if interrupted and futures:
                    client.cancel(list(futures))
                client.close()
            if cluster is not None:
                cluster.close()
        except KeyboardInterrupt:
            interrupted = True

    finished = counts["done"] + counts["skipped"] + len(failures)
    summary = f"{len(jobs)} files: {counts['done']} done, {counts['skipped']} skipped, {len(failures)} failed"
    if interrupted:
        summary += f", {len(jobs) - finished} not finished (interrupted)"
    print(summary)
    for source, reason in sorted(failures):
        first, *more = reason.splitlines()
        print(f"  failed {printable(source)}: {printable(first)}")
        for line in more:
            print(f"    {printable(line)}")
    for source in retried:
        print(f"  retried after a worker was lost: {printable(source)}")
    if interrupted:
        return EXIT_INTERRUPTED
    return EXIT_SOME_FAILED if failures else 0


if __name__ == "__main__":
    sys.exit(main())
