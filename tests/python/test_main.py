"""python -m corvala COMMAND IN OUT [options] behaves as corvala-cli run: files, messages, exit codes."""
import subprocess
import sys

import pytest

import corvala


def python_m_corvala(*args):
    return subprocess.run([sys.executable, "-m", "corvala", *map(str, args)], capture_output=True, text=True,
                          timeout=120)


# A command and its options, then the input and output go between them as on the CLI.
CASES = [
    ["edge-detect", "--mask", "sobel", "--formula", "or", "--inverse"],
    ["prototyping", "--resolution", "low", "--random-seed", "4"],
    ["genetic", "--population", "6", "--generations", "2", "--random-seed", "1"],
    ["genetic", "--population", "3"],                  # refused: 3
    ["edge-detect", "--mask", "soble"],                # bad usage: 1
    ["no-such-command"],                               # bad usage: 1
    ["invert", "--no-such-option"],                    # bad usage: 1
]


@pytest.mark.parametrize("args", CASES, ids=[" ".join(a) for a in CASES])
def test_same_output_messages_and_exit_code_as_the_cli(cli, crop, tmp_path, args):
    source = tmp_path / "in.bmp"
    corvala.write(source, crop)
    command, options = args[0], args[1:]
    expected = cli("run", command, source, tmp_path / "cli.bmp", *options)
    done = python_m_corvala(command, source, tmp_path / "python.bmp", *options)
    assert done.returncode == expected.returncode
    assert done.stderr.replace("python -m corvala", "corvala-cli") == expected.stderr
    if expected.returncode == 0:
        assert (tmp_path / "python.bmp").read_bytes() == (tmp_path / "cli.bmp").read_bytes()
    else:
        assert not (tmp_path / "python.bmp").exists()


def test_missing_input_and_help(cli, tmp_path):
    expected = cli("run", "invert", tmp_path / "missing.bmp", tmp_path / "out.bmp")
    done = python_m_corvala("invert", tmp_path / "missing.bmp", tmp_path / "out.bmp")
    assert (done.returncode, done.stderr) == (expected.returncode, expected.stderr) and done.returncode == 2
    help_text = python_m_corvala("--help")
    assert help_text.returncode == 0 and "--mask" in help_text.stdout and "edge-detect" in help_text.stdout
