"""Recipes replayed everywhere give one picture: corvala-cli recipe, a pipe of single runs, run_recipe,
the command line of Recipe.command_line run by sh, and the snippet of Recipe.python run by Python."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

import corvala

# Each chain: its steps as corvala-cli run's arguments. A step without --random-seed draws it from the
# clock; run --save-recipe records it as the number it was.
CHAINS = {
    "one step": [["edge-detect", "--mask", "sobel", "--formula", "or"]],
    "genetic with a clock seed": [["median"], ["edge-detect", "--mask", "kirsch", "--output-type", "colour"],
                                  ["genetic", "--population", "4", "--generations", "3"]],
    "prototyping": [["invert"], ["prototyping", "--resolution", "low"]],
    "region growing from a seed pixel": [["colour-to-grey"], ["region-grow", "--seed", "30,20"]],
    "watershed": [["low-pass"], ["watershed"]],
    # A step runs on the image-sized part of the one before: prototyping's rows below its picture are
    # not passed on, as a pipe of runs would pass them.
    "prototyping before another step": [["prototyping", "--resolution", "low"], ["flip-vertical"]],
}
NO_PIPE = {"prototyping before another step"}

# Names the shell and Python must pass through untouched.
ODD_INPUT = "in put 'q' \"dq\" $HOME `x` \\ ;\n.bmp"
ODD_OUTPUT = "-out $(echo) 'it''s'\t.png"


@pytest.fixture(scope="module")
def picture_file(tmp_path_factory, crop):
    folder = tmp_path_factory.mktemp("recipe")
    path = folder / "crop.bmp"
    corvala.write(path, crop)
    return path


def cli_path():
    default = Path(__file__).resolve().parents[2] / "build" / "src" / "cli" / "corvala-cli"
    return str(Path(os.environ.get("CORVALA_CLI", default)).resolve())


def saved_chain(cli, steps, picture_file, folder):
    """The chain's recipe, made of run --save-recipe's one-step recipes (each run on the input: the
    recipe of a step does not depend on its image)."""
    recipe = corvala.Recipe(input=picture_file.name)
    for i, step in enumerate(steps):
        saved = folder / f"step{i}.corvala.json"
        done = cli("run", step[0], picture_file, folder / f"step{i}.png", *step[1:], "--save-recipe", saved)
        assert done.returncode == 0, done.stderr
        recipe.steps += corvala.Recipe.load(saved).steps
    return recipe


def pipe_of_runs(recipe, source, target):
    """The recipe as a shell pipe of single corvala-cli run steps, each reading the one before's BMP."""
    runs = []
    for i, (command, options) in enumerate(recipe.steps):
        first, last = i == 0, i == len(recipe.steps) - 1
        words = [cli_path(), "run", command, str(source) if first else "-", str(target) if last else "-"]
        for name, value in options.items():
            if value is True:
                words.append(f"--{name}")
            elif value is not False:
                words.append(f"--{name}={value}")
        runs.append(words)
    processes = []
    for words in runs:
        stdin = processes[-1].stdout if processes else subprocess.DEVNULL
        processes.append(subprocess.Popen(words, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE))
        if stdin is not subprocess.DEVNULL:
            stdin.close()
    for process in processes:
        process.communicate(timeout=120)
        assert process.returncode == 0


def shell_environment():
    """corvala-cli on PATH for a pasted command line; corvala importable for a pasted snippet."""
    environment = dict(os.environ)
    environment["PATH"] = str(Path(cli_path()).parent) + os.pathsep + environment.get("PATH", "")
    return environment


@pytest.mark.parametrize("chain", CHAINS.keys())
def test_a_recipe_gives_one_picture_everywhere(cli, picture_file, tmp_path, chain):
    recipe = saved_chain(cli, CHAINS[chain], picture_file, tmp_path)
    seeded = [options["random-seed"] for command, options in recipe.steps if "random-seed" in options]
    assert all(isinstance(seed, int) for seed in seeded)
    recipe_file = tmp_path / "chain.corvala.json"
    recipe.save(recipe_file)
    assert corvala.Recipe.load(recipe_file) == recipe

    replayed = tmp_path / "replayed.png"
    done = cli("recipe", recipe_file, picture_file, replayed)
    assert done.returncode == 0, done.stderr
    expected = replayed.read_bytes()

    if chain in NO_PIPE:
        assert corvala.read(replayed).shape == corvala.read(picture_file).shape
    else:
        piped = tmp_path / "piped.png"
        pipe_of_runs(recipe, picture_file, piped)
        assert piped.read_bytes() == expected

    in_python = tmp_path / "python.png"
    corvala.write(in_python, corvala.run_recipe(recipe_file, corvala.read(picture_file)))
    assert in_python.read_bytes() == expected
    assert (corvala.run_recipe(recipe, corvala.read(picture_file)) == corvala.read(replayed)).all()

    # Pasted into a shell and into Python, with names that need every kind of quoting.
    pasted = tmp_path / "pasted"
    pasted.mkdir()
    (pasted / ODD_INPUT).write_bytes(picture_file.read_bytes())
    command_line = recipe.command_line(ODD_INPUT, ODD_OUTPUT)
    done = subprocess.run(["sh", "-c", command_line], cwd=pasted, env=shell_environment(), capture_output=True,
                          timeout=120)
    assert done.returncode == 0, command_line + done.stderr.decode()
    assert (pasted / ODD_OUTPUT).read_bytes() == expected
    (pasted / ODD_OUTPUT).unlink()

    snippet = recipe.python(ODD_INPUT, ODD_OUTPUT)
    assert ("corvala.run(" in snippet) == (len(recipe.steps) == 1)
    done = subprocess.run([sys.executable, "-c", snippet], cwd=pasted, env=shell_environment(), capture_output=True,
                          timeout=120)
    assert done.returncode == 0, snippet + done.stderr.decode()
    assert (pasted / ODD_OUTPUT).read_bytes() == expected


def test_names_that_are_no_text_pass_as_their_bytes(cli, picture_file, tmp_path):
    """A file name that is not UTF-8 reaches the shell and Python byte for byte."""
    recipe = corvala.Recipe([("invert", {}), ("flip-vertical", {})])
    source, target = os.fsdecode(b"in\xff\xfe.bmp"), os.fsdecode(b"out\xe9\n.png")
    (tmp_path / source).write_bytes(picture_file.read_bytes())
    expected = tmp_path / "expected.png"
    recipe_file = tmp_path / "r.corvala.json"
    recipe.save(recipe_file)
    assert cli("recipe", recipe_file, picture_file, expected).returncode == 0
    for words in (["sh", "-c", recipe.command_line(source, target)],
                  [sys.executable, "-c", recipe.python(source, target)]):
        done = subprocess.run(words, cwd=tmp_path, env=shell_environment(), capture_output=True, timeout=120)
        assert done.returncode == 0, done.stderr.decode()
        assert (tmp_path / target).read_bytes() == expected.read_bytes()
        (tmp_path / target).unlink()


def step(command, **options):
    return {"command": command, "options": options}


# Each refused recipe: its file, the message, corvala-cli's exit code and the Python exception.
REFUSED = {
    "bad JSON": ('{"version": 1, "steps": [', "the JSON is damaged", 1, ValueError),
    "unknown version": (json.dumps({"version": 2, "steps": [step("invert")]}),
                        "version 2 is not one this program reads (it reads 1)", 1, ValueError),
    "unknown command": (json.dumps({"version": 1, "steps": [step("invert"), step("sharpen")]}),
                        "step 2 (sharpen): unknown command 'sharpen'", 1, ValueError),
    "unknown field": (json.dumps({"version": 1, "steps": [{"command": "invert", "colour": "red"}]}),
                      "unknown field 'colour' in step 1", 1, ValueError),
    "option out of range": (json.dumps({"version": 1, "steps": [step("genetic", population=1)]}),
                            "step 1 (genetic): --population", 1, ValueError),
    "option the command does not read": (json.dumps({"version": 1, "steps": [step("median", mask="sobel")]}),
                                         "step 1 (median): median takes no --mask", 1, ValueError),
    "a step that refuses": (json.dumps({"version": 1, "steps": [step("invert"), step("region-grow", seed="900,1")]}),
                            "step 2 (region-grow): The seed pixel 900,1 is out of the 96 x 72 image.", 3,
                            corvala.Refused),
}


@pytest.mark.parametrize("case", REFUSED.keys())
def test_a_refused_recipe_writes_nothing(cli, picture_file, tmp_path, case):
    text, message, exit_code, exception = REFUSED[case]
    recipe_file = tmp_path / "refused.corvala.json"
    recipe_file.write_text(text)
    output = tmp_path / "out.png"
    done = cli("recipe", recipe_file, picture_file, output)
    assert done.returncode == exit_code
    assert message in done.stderr
    assert not output.exists()

    batch = cli("batch", "--recipe", recipe_file, "-o", tmp_path / "batch", picture_file)
    assert batch.returncode == (exit_code if exit_code == 1 else 4)
    assert message in batch.stderr + batch.stdout
    assert not (tmp_path / "batch").exists() or not any((tmp_path / "batch").iterdir())

    with pytest.raises(exception, match=message.replace("(", r"\(").replace(")", r"\)")):
        corvala.run_recipe(recipe_file, corvala.read(picture_file))


def test_a_recipe_file_that_cannot_be_read(tmp_path, crop):
    with pytest.raises(OSError, match="Cannot read the recipe"):
        corvala.Recipe.load(tmp_path / "missing.corvala.json")
    with pytest.raises(ValueError, match="embedded null byte"):
        corvala.run_recipe(str(tmp_path / "a\0b.json"), crop)
    with pytest.raises(ValueError, match="unknown field 'x'"):
        corvala.Recipe.from_json('{"version": 1, "steps": [], "x": 1}')


def test_recipe_round_trip_keeps_steps_and_values():
    recipe = corvala.Recipe([("edge-detect", {"mask": [1, 2, 1, 0, 0, 0, -1, -2, -1], "inverse": True}),
                             ("region-grow", {"seed": (3, 4)}), ("genetic", {"random-seed": 4000000000})],
                            input="photo.jpg")
    again = corvala.Recipe.from_json(recipe.to_json())
    assert again.input == "photo.jpg"
    assert again.steps == [("edge-detect", {"mask": "1,2,1,0,0,0,-1,-2,-1", "inverse": True}),
                           ("region-grow", {"seed": "3,4"}), ("genetic", {"random-seed": 4000000000})]
    with pytest.raises(TypeError, match="option 'mask'"):
        corvala.Recipe([("edge-detect", {"mask": object()})]).to_json()


def test_run_save_recipe_records_the_seed_it_drew(cli, picture_file, tmp_path):
    saved = tmp_path / "g.corvala.json"
    done = cli("run", "prototyping", picture_file, tmp_path / "p.png", "--save-recipe", saved)
    assert done.returncode == 0, done.stderr
    recipe = json.loads(saved.read_text())
    assert recipe["input"] == picture_file.name
    assert recipe["steps"][0]["command"] == "prototyping"
    seed = recipe["steps"][0]["options"]["random-seed"]
    again = tmp_path / "again.png"
    assert cli("run", "prototyping", picture_file, again, "--random-seed", seed).returncode == 0
    assert again.read_bytes() == (tmp_path / "p.png").read_bytes()
    # Not a terminal: the seed is in the recipe, not on stderr.
    assert "random seed" not in done.stderr

    # A recipe that could not be written is refused before the work.
    done = cli("run", "invert", picture_file, tmp_path / "i.png", "--save-recipe", tmp_path / "no" / "r.json")
    assert done.returncode == 3 and not (tmp_path / "i.png").exists()


def test_batch_recipe_is_recipe_per_file_with_batch_seeds(cli, picture_file, sample, tmp_path):
    """A step that gives its seed keeps it for every file; one without gets --random-seed plus the
    file's position, as batch seeds a command."""
    inputs = tmp_path / "in"
    inputs.mkdir()
    for i, name in enumerate(["a.bmp", "b.bmp", "c.bmp"]):
        corvala.write(inputs / name, sample[i * 40:i * 40 + 50, :70])
    recipe = corvala.Recipe([("prototyping", {"resolution": "low", "random-seed": 77}), ("median", {}),
                             ("genetic", {"population": 4, "generations": 2})])
    recipe_file = tmp_path / "chain.corvala.json"
    recipe.save(recipe_file)
    done = cli("batch", "--recipe", recipe_file, "-o", tmp_path / "out", inputs, "--random-seed", "20", "-j", "2")
    assert done.returncode == 0, done.stderr
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == ["a.chain.bmp", "b.chain.bmp", "c.chain.bmp"]
    for position, name in enumerate(["a", "b", "c"]):
        steps = [(command, dict(options)) for command, options in recipe.steps]
        steps[2][1]["random-seed"] = 20 + position
        one = tmp_path / f"{name}.corvala.json"
        corvala.Recipe(steps).save(one)
        expected = tmp_path / f"{name}.expected.bmp"
        assert cli("recipe", one, inputs / f"{name}.bmp", expected).returncode == 0
        assert (tmp_path / "out" / f"{name}.chain.bmp").read_bytes() == expected.read_bytes(), name
    assert [Path(output).name for _, output, _, _ in corvala.plan_batch([inputs], tmp_path / "x",
                                                                          recipe=recipe_file)] == \
        ["a.chain.bmp", "b.chain.bmp", "c.chain.bmp"]

    refused = cli("batch", "--recipe", recipe_file, "-o", tmp_path / "o2", inputs, "--mask", "sobel")
    assert refused.returncode == 1 and "batch --recipe takes no --mask" in refused.stderr


# One step of each kind of option, as the command line and the snippet write them.
ONE_STEPS = [
    ["edge-detect", "--mask", "-1,0,1,-2,0,2,-1,0,1.5", "--inverse", "--output-type", "colour"],
    ["region-grow", "--seed", "30,20"],
    ["genetic", "--population", "4", "--generations", "2", "--random-seed", "4000000000"],
    ["prototyping", "--resolution", "low"],
]


@pytest.mark.parametrize("words", ONE_STEPS, ids=[words[0] for words in ONE_STEPS])
def test_one_step_pasted_is_the_run(cli, picture_file, tmp_path, words):
    saved = tmp_path / "one.corvala.json"
    ran = tmp_path / "ran.png"
    assert cli("run", words[0], picture_file, ran, *words[1:], "--save-recipe", saved).returncode == 0
    recipe = corvala.Recipe.load(saved)
    line = recipe.command_line(picture_file, "pasted.png")
    assert line.startswith(f"corvala-cli run {words[0]} ")
    for command in (["sh", "-c", line], [sys.executable, "-c", recipe.python(picture_file, "pasted.png")]):
        done = subprocess.run(command, cwd=tmp_path, env=shell_environment(), capture_output=True, timeout=120)
        assert done.returncode == 0, done.stderr.decode()
        assert (tmp_path / "pasted.png").read_bytes() == ran.read_bytes()
        (tmp_path / "pasted.png").unlink()


def terminal_stderr(words):
    """Runs the words with stderr on a pseudo-terminal; returns what the terminal got. Read while it
    runs, so that a full terminal buffer never holds the program up."""
    import pty

    master, slave = pty.openpty()
    try:
        process = subprocess.Popen(words, stdout=subprocess.DEVNULL, stderr=slave)
    finally:
        os.close(slave)
    shown = b""
    try:
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # EIO: the program has closed its side, all is read
                break
            if not chunk:
                break
            shown += chunk
    finally:
        os.close(master)
        assert process.wait(timeout=120) == 0
    return shown.decode(errors="replace")


def test_the_seed_drawn_is_shown_on_a_terminal(picture_file, tmp_path):
    saved = tmp_path / "p.corvala.json"
    shown = terminal_stderr([cli_path(), "run", "prototyping", str(picture_file), str(tmp_path / "p.png"),
                             "--save-recipe", str(saved)])
    seed = corvala.Recipe.load(saved).steps[0][1]["random-seed"]
    assert f"corvala-cli: random seed {seed}\r\n" in shown
    shown = terminal_stderr([cli_path(), "batch", "genetic", str(picture_file), "-o", str(tmp_path / "out"),
                             "--generations", "1"])
    assert "corvala-cli: random seed " in shown
    shown = terminal_stderr([cli_path(), "run", "prototyping", str(picture_file), str(tmp_path / "q.png"),
                             "--random-seed", "5"])
    assert "random seed" not in shown
