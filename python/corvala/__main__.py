"""python -m corvala COMMAND INPUT OUTPUT [options]: the same as corvala-cli run."""
import sys

from ._corvala import _cli_run


def main(argv=None):
    return _cli_run(sys.argv[1:] if argv is None else list(argv))


if __name__ == "__main__":
    sys.exit(main())
