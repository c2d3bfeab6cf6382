"""python -m corvala COMMAND INPUT OUTPUT [options]: the same as corvala-cli run."""
import signal
import sys

from ._corvala import _cli_run


def main(argv=None):
    # Ctrl+C ends the run at once, as it does corvala-cli; the output is written atomically, so an
    # interrupted run leaves no half-written file.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    return _cli_run(sys.argv[1:] if argv is None else list(argv))


if __name__ == "__main__":
    sys.exit(main())
